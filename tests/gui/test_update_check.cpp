// The update check from the menu command to the message the user sees, against a small
// HTTP server on 127.0.0.1: newer, equal and older versions, descriptions that do not
// name the product properly, an error page and a server that never answers.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/ffile.h>
#include <wx/filename.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "common/domain_option.h"
#include "common/product_info.h"
#include "gui_test_support.h"
#include "shell/main_frame_idevice_backup.h"

namespace {

// Serves one canned reply to every request, or (silent) accepts connections and never
// answers. Stops and joins in its destructor.
class TinyHttpServer {
  public:
    TinyHttpServer(std::string reply, bool silent) : reply_(std::move(reply)), silent_(silent) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(listener_, 8);
        socklen_t length = sizeof(address);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~TinyHttpServer() {
        stop_ = true;
        thread_.join();
        for (int held : held_) {
            close(held);
        }
        close(listener_);
    }

    int port() const { return port_; }
    int requests() const { return requests_; }

  private:
    void Serve() {
        while (!stop_) {
            pollfd ready{listener_, POLLIN, 0};
            if (poll(&ready, 1, 50) <= 0) {
                continue;
            }
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0) {
                continue;
            }
            ++requests_;
            if (silent_) {
                held_.push_back(client);
                continue;
            }
            ReadRequest(client);
            size_t sent = 0;
            while (sent < reply_.size()) {
                const ssize_t n = send(client, reply_.data() + sent, reply_.size() - sent, 0);
                if (n <= 0) {
                    break;
                }
                sent += static_cast<size_t>(n);
            }
            close(client);
        }
    }
    static void ReadRequest(int client) {
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd ready{client, POLLIN, 0};
            if (poll(&ready, 1, 2000) <= 0) {
                return;
            }
            const ssize_t n = recv(client, buffer, sizeof(buffer), 0);
            if (n <= 0) {
                return;
            }
            request.append(buffer, static_cast<size_t>(n));
        }
    }

    std::string reply_;
    bool silent_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::vector<int> held_;
    std::thread thread_;
};

std::string HttpReply(int status, const std::string& type, const std::string& body) {
    const char* reason = status == 200 ? "OK" : "Not Found";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

std::string Description(const std::string& elements) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<products>" + elements + "</products>";
}

const char kFailure[] = "Update failed. Please check that the network is available.";

struct UpdateCase {
    const char* name;
    int status;
    std::string body;      // the published description (or error page)
    bool silent;           // the server accepts and never answers
    std::string expected;  // the message text; "" means the translated failure message
    bool offersDownload;   // Yes/No question whose Yes opens the home page
};

std::string NewVersion(const char* version) {
    return "A new version of Tarvix Kelvane for iOS(" + std::string(version) +
           ") is available. Click Yes to open download page.";
}

const char kLatest[] = "This version of Tarvix Kelvane for iOS(1.0.19) is the latest version.";

class UpdateCheck : public ::testing::TestWithParam<UpdateCase> {
  protected:
    void SetUp() override {
        setenv("no_proxy", "127.0.0.1", 1);
        setenv("NO_PROXY", "127.0.0.1", 1);
        saved_ = kOption;
        previous_ =
            MainFrame::SetBrowserLauncher([this](const wxString& url) { opened_.push_back(url); });
    }
    void TearDown() override {
        kOption = saved_;
        MainFrame::SetBrowserLauncher(previous_);
        if (!folder_.empty()) {
            wxFileName::Rmdir(folder_, wxPATH_RMDIR_RECURSIVE);
        }
    }

    // Options whose update description lives on the test server.
    std::unique_ptr<DomainOption> OptionsFor(int port) {
        folder_ = wxFileName::CreateTempFileName("kelvane-options");
        wxRemoveFile(folder_);
        wxFileName::Mkdir(folder_);
        const wxString path = folder_ + "/option.cfg";
        wxFFile file(path, "wb");
        file.Write(wxString::Format(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<options><links>"
            "<help>http://help.invalid/</help><store>x</store><support>http://support.invalid/"
            "</support><faq>x</faq><update>http://127.0.0.1:%d/kelvane</update>"
            "<home>http://127.0.0.1:9/download</home><feedback>x</feedback></links></options>",
            port));
        file.Close();
        std::unique_ptr<DomainOption> options(new DomainOption(path));
        EXPECT_TRUE(options->Init());
        options->SetUpdateLimits(1, 2);
        return options;
    }

    DomainOption* saved_ = nullptr;
    MainFrame::BrowserLauncher previous_;
    std::vector<wxString> opened_;
    wxString folder_;
};

TEST_P(UpdateCheck, AnswersWithTheExactMessage) {
    const UpdateCase& c = GetParam();
    TinyHttpServer server(HttpReply(c.status, c.status == 200 ? "text/xml" : "text/html", c.body),
                          c.silent);
    std::unique_ptr<DomainOption> options = OptionsFor(server.port());
    kOption = options.get();
    MainFrameIDeviceBackup* frame = dynamic_cast<MainFrameIDeviceBackup*>(wxTheApp->GetTopWindow());
    ASSERT_NE(frame, nullptr);

    for (int answer : {wxID_YES, wxID_NO}) {
        if (answer == wxID_NO && !c.offersDownload) {
            break;
        }
        opened_.clear();
        guitest::ShownMessage shown;
        wxTEST_DIALOG(
            {
                wxCommandEvent check(wxEVT_MENU, MainFrameIDeviceBackup::kCheckUpdateCommand);
                frame->ProcessWindowEvent(check);
                ASSERT_TRUE(guitest::WaitFor(
                    "the update message", [&] { return shown.shown; }, 10000))
                    << "no answer from the update check";
            },
            guitest::ExpectMessage(&shown, c.offersDownload ? answer : wxID_OK));
        guitest::Settle();

        const wxString expected =
            c.expected.empty() ? wxGetTranslation(kFailure) : wxString::FromUTF8(c.expected);
        EXPECT_EQ(shown.message, expected);
        EXPECT_EQ(shown.caption, GetWholeProductAlias());
        if (c.offersDownload) {
            EXPECT_TRUE(shown.style & wxYES_NO);
            const std::vector<wxString> home = {options->GetHomeUrl()};
            EXPECT_EQ(opened_, answer == wxID_YES ? home : std::vector<wxString>());
        } else {
            EXPECT_TRUE(shown.style & wxOK);
            EXPECT_FALSE(shown.style & wxYES_NO);
            EXPECT_TRUE(opened_.empty());
        }
    }
    EXPECT_GE(server.requests(), 1);
}

const std::string kTitle = "Tarvix Kelvane for iOS";

INSTANTIATE_TEST_SUITE_P(
    Server, UpdateCheck,
    ::testing::Values(
        UpdateCase{"NewerVersion", 200,
                   Description("<product name=\"" + kTitle + "\" version=\"1.0.20\"/>"), false,
                   NewVersion("1.0.20"), true},
        UpdateCase{"TenIsNewerThanNine", 200,
                   Description("<product name=\"" + kTitle + "\" version=\"1.0.100\"/>"), false,
                   NewVersion("1.0.100"), true},
        UpdateCase{"EqualVersion", 200,
                   Description("<product name=\"" + kTitle + "\" version=\"1.0.19\"/>"), false,
                   kLatest, false},
        UpdateCase{"OlderVersion", 200,
                   Description("<product name=\"" + kTitle + "\" version=\"1.0.9\"/>"), false,
                   kLatest, false},
        UpdateCase{"TitleIsTheLastAttribute", 200,
                   Description("<product version=\"1.0.20\" name=\"" + kTitle + "\"/>"), false, "",
                   false},
        UpdateCase{"WrongLetterCase", 200,
                   Description("<product name=\"tarvix kelvane for ios\" version=\"1.0.20\"/>"),
                   false, "", false},
        UpdateCase{"LaterOfTwoMatchesWins", 200,
                   Description("<product name=\"" + kTitle +
                               "\" version=\"1.0.25\"/>"
                               "<other name=\"Another Product\" version=\"9.9.9\"/>"
                               "<product name=\"" +
                               kTitle + "\" version=\"1.0.19\"/>"),
                   false, kLatest, false},
        UpdateCase{"NotFoundPage", 404,
                   "<html><head><title>404 Not Found</title></head><body>Not Found</body></html>",
                   false, "", false},
        UpdateCase{"ServerNeverAnswers", 200, "", true, "", false}),
    [](const ::testing::TestParamInfo<UpdateCase>& info) { return std::string(info.param.name); });

}  // namespace
