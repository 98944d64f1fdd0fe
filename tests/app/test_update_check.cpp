// The update check: finding this product's version in a description, the version order,
// and real downloads from a small HTTP server on the loopback interface (answers,
// redirects, error pages, refused connections and a server that never answers).

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/domain_option.h"
#include "common/product_info.h"
#include "common/update_check.h"
#include "fixture/wait_until.h"

namespace {

std::string Title() {
    return GetWholeProductAlias().ToStdString();
}

wxString VersionIn(const std::string& xml) {
    wxStringInputStream stream(wxString::FromUTF8(xml.c_str()));
    wxXmlDocument document;
    if (!document.Load(stream)) {
        return "<not xml>";
    }
    return GetVersionNo(&document, GetWholeProductAlias());
}

TEST(GetVersionNo, AttributePairsOfTheRootsChildren) {
    const std::string t = Title();
    const struct {
        std::string xml;
        const char* version;
    } cases[] = {
        {"<r><p name=\"" + t + "\" version=\"1.0.20\"/></r>", "1.0.20"},
        {"<r><x a=\"other\" b=\"9\"/><y q=\"" + t + "\" z=\"2.1\"/></r>", "2.1"},
        {"<r><p version=\"1.0.20\" name=\"" + t + "\"/></r>", ""},
        {"<r><p name=\"tarvix kelvane for ios\" version=\"1.0.20\"/></r>", ""},
        {"<r><p name=\"" + t + " \" version=\"1.0.20\"/></r>", ""},
        {"<r><p name=\"" + t + "\" v=\"1.0.20\"/><p name=\"" + t + "\" v=\"1.0.21\"/></r>",
         "1.0.21"},
        {"<r><p a=\"" + t + "\" b=\"1.0.1\" c=\"" + t + "\" d=\"2\"/></r>", "1.0.1"},
        {"<r><p name=\"" + t + "\" v=\"3\"/><p name=\"" + t + "\"/></r>", "3"},
        {"<r><group><p name=\"" + t + "\" version=\"1.0.20\"/></group></r>", ""},
        {"<r name=\"" + t + "\" version=\"1.0.20\"/>", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VersionIn(c.xml), c.version) << c.xml;
    }
    EXPECT_TRUE(GetVersionNo(nullptr, GetWholeProductAlias()).empty());
}

TEST(CreateXmlFromInputStream, BodiesThatYieldNothing) {
    const std::string good = "<r><p n=\"" + Title() + "\" v=\"1.0.20\"/></r>";
    EXPECT_EQ(CreateXmlFromInputStream(&good), "1.0.20");
    const std::string bodies[] = {"", "not xml", "<r><p n=\"x\"",
                                  "<html><body><h1>404 Not Found</h1></body></html>",
                                  std::string("\0\1\2", 3)};
    for (const std::string& body : bodies) {
        EXPECT_TRUE(CreateXmlFromInputStream(&body).empty()) << body;
    }
    EXPECT_TRUE(CreateXmlFromInputStream(nullptr).empty());
}

TEST(CompareVersion, DottedComponentsAsIntegers) {
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"1.0.19", "1.0.20", -1}, {"1.0.9", "1.0.10", -1},    {"1.0.19", "1.0.19", 0},
        {"1.0.20", "1.0.19", 1},  {"1.0", "1.0.0", 0},        {"1.1", "1.0.99", 1},
        {"2", "10", -1},          {"1.0.19", "1.0.19.1", -1}, {"", "0", 0},
    };
    for (const auto& c : cases) {
        const int result = CompareVersion(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(WriteToBuffer, AppendsOrAborts) {
    std::string buffer = "ab";
    char bytes[] = "cdef";
    EXPECT_EQ(WriteToBuffer(bytes, 1, 4, &buffer), 4u);
    EXPECT_EQ(WriteToBuffer(bytes, 2, 1, &buffer), 2u);
    EXPECT_EQ(buffer, "abcdefcd");
    EXPECT_EQ(WriteToBuffer(bytes, 1, 4, nullptr), 0u);
}

// ---------------------------------------------------------------- answers

// Collects the answers queued to it.
class AnswerSink : public wxEvtHandler {
  public:
    AnswerSink() { Bind(wxEVT_CHECK_FOR_UPDATE, &AnswerSink::OnAnswer, this); }

    // Processes queued answers until count have come or the wait is over.
    bool WaitFor(size_t count, std::chrono::seconds limit) {
        fixture::WaitUntil([&] { return answers.size() >= count; }, limit,
                           [] { wxAppConsole::GetInstance()->ProcessPendingEvents(); },
                           std::chrono::milliseconds(10));
        return answers.size() >= count;
    }

    std::vector<wxString> answers;
    std::vector<int> ids;

  private:
    void OnAnswer(wxCommandEvent& event) {
        answers.push_back(event.GetString());
        ids.push_back(event.GetId());
    }
};

TEST(DoGetVersionNoForUpdate, QueuesOneAnswerEvent) {
    AnswerSink sink;
    const std::string body = "<r><p n=\"" + Title() + "\" v=\"4.5.6\"/></r>";
    DoGetVersionNoForUpdate(&body, &sink);
    DoGetVersionNoForUpdate(nullptr, &sink);
    ASSERT_TRUE(sink.WaitFor(2, std::chrono::seconds(1)));
    EXPECT_EQ(sink.answers[0], "4.5.6");
    EXPECT_TRUE(sink.answers[1].empty());
    EXPECT_EQ(sink.ids[0], 0);
}

// ---------------------------------------------------------------- real downloads

// A one-thread HTTP server on 127.0.0.1 with a fixed answer per path:
// /desc-update.xml a description naming this product at 1.0.20, /moved-update.xml a
// redirect to it, /silent-update.xml accepts and never answers, anything else 404.
class LoopbackServer {
  public:
    LoopbackServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        listen(listener_, 8);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        stopping_ = true;
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
        for (int client : held_) {
            close(client);
        }
    }

    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    void Serve() {
        while (!stopping_) {
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0) {
                return;
            }
            char request[2048] = {0};
            const ssize_t got = recv(client, request, sizeof(request) - 1, 0);
            const std::string line = got > 0 ? std::string(request, got) : std::string();
            if (line.find(" /silent-update.xml ") != std::string::npos) {
                held_.push_back(client);
                continue;
            }
            Reply(client, line);
            close(client);
        }
    }
    void Reply(int client, const std::string& request) {
        std::string head, body;
        if (request.find(" /desc-update.xml ") != std::string::npos) {
            body =
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<products>\n"
                "  <product name=\"Other Tool\" version=\"9.9.9\"/>\n"
                "  <product name=\"" +
                Title() + "\" version=\"1.0.20\"/>\n</products>\n";
            head = "HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\n";
        } else if (request.find(" /moved-update.xml ") != std::string::npos) {
            head = "HTTP/1.1 302 Found\r\nLocation: /desc-update.xml\r\n";
        } else {
            body =
                "<html><head><title>404 Not Found</title></head><body>Not Found</body>"
                "</html>";
            head = "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n";
        }
        const std::string reply = head + "Content-Length: " + std::to_string(body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + body;
        send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::vector<int> held_;
};

class DownloadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kelvane_upd_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

    // An options object whose update address is base + "-update.xml".
    std::unique_ptr<DomainOption> OptionsFor(const std::string& base) {
        const std::string path = folder_ + "/option.cfg";
        std::ofstream(path) << "<o><l><a>h</a><b/><c>s</c><d/><e>" << base
                            << "</e><f>home</f><g/></l></o>";
        std::unique_ptr<DomainOption> option(new DomainOption(path));
        EXPECT_TRUE(option->Init());
        option->SetAnswerTarget(&sink_);
        return option;
    }
    wxString CheckNow(const std::string& base) {
        OptionsFor(base)->DoCheckUpdate();
        EXPECT_TRUE(sink_.WaitFor(1, std::chrono::seconds(1)));
        return sink_.answers.empty() ? wxString("<none>") : sink_.answers.back();
    }

    LoopbackServer server_;
    AnswerSink sink_;
    std::string folder_;
};

TEST_F(DownloadTest, PublishedVersionAndRedirect) {
    EXPECT_EQ(CheckNow(server_.Base() + "/desc"), "1.0.20");
    EXPECT_EQ(CheckNow(server_.Base() + "/moved"), "1.0.20");
    EXPECT_LT(CompareVersion(GetProductVersion(), sink_.answers.back()), 0);
}

TEST_F(DownloadTest, ErrorPageAndNoServerAndNoAddressFail) {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(CheckNow(server_.Base() + "/missing").empty());
    // Port 1 of the loopback interface: nothing listens there, so the connection is refused.
    EXPECT_TRUE(CheckNow("http://127.0.0.1:1/desc").empty());
    EXPECT_TRUE(CheckNow("").empty());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("error num: 7\n"), std::string::npos) << printed;
}

TEST_F(DownloadTest, ServerThatNeverAnswersTimesOut) {
    std::unique_ptr<DomainOption> option = OptionsFor(server_.Base() + "/silent");
    option->SetUpdateLimits(1, 2);
    testing::internal::CaptureStdout();
    const auto start = std::chrono::steady_clock::now();
    option->DoCheckUpdate();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(sink_.WaitFor(1, std::chrono::seconds(1)));
    EXPECT_TRUE(sink_.answers[0].empty());
    EXPECT_LT(elapsed, std::chrono::seconds(10));
    EXPECT_NE(printed.find("error num: 28\n"), std::string::npos) << printed;
}

TEST_F(DownloadTest, BackgroundCheckOutlivesItsOptionsObject) {
    std::unique_ptr<DomainOption> option = OptionsFor(server_.Base() + "/desc");
    option->StartCheckVersionNoForUpdate();
    option->StartCheckVersionNoForUpdate();
    option.reset();  // the program may end its options while checks still run
    ASSERT_TRUE(sink_.WaitFor(2, std::chrono::seconds(20)));
    EXPECT_EQ(sink_.answers[0], "1.0.20");
    EXPECT_EQ(sink_.answers[1], "1.0.20");
}

TEST(UpdateLimits, DefaultsAreFifteenAndSixtySeconds) {
    EXPECT_EQ(DomainOption::kConnectTimeout, 15);
    EXPECT_EQ(DomainOption::kTransferTimeout, 60);
}

}  // namespace
