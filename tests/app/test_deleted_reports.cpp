// Reports and conversation pages mark deleted items: a column of their own that says where
// each was found, only in reports that hold any, a mark under each deleted message of a
// page, and the zone the times are in named once under the title. Read back from the
// files and from what a headless browser makes of them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bridge/message.h"
#include "bridge/note.h"
#include "bridge/sms.h"
#include "export/conversation_page.h"
#include "export/domain_export.h"
#include "export/export_obj.h"
#include "fixture/backup_builder.h"
#include "fixture/headless_browser.h"
#include "service/service.h"

namespace {

using fixture::ReadFile;
using fixture::TempDir;

const char kZone[] = "Times in Europe/Berlin (UTC+01:00, daylight saving time UTC+02:00)";

// The reports' times are the user's: the zone the note names is the process's.
class DeletedReports : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* before = std::getenv("TZ");
        hadTz_ = before != nullptr;
        saved_ = hadTz_ ? before : "";
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    void TearDown() override {
        if (hadTz_) {
            setenv("TZ", saved_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    // Exports records[selection] of kind into out; from says where records[liveCount..]
    // were found.
    static void Export(int kind, RecordList* records, std::vector<int32_t> selection,
                       const std::vector<std::string>* from, size_t liveCount, const TempDir& out,
                       ExportObj::MessagesAs as = ExportObj::MessagesAs::kTable) {
        auto* order = new ExportObj;
        order->records = records;
        order->outputFolder = wxString::FromUTF8(out.path());
        order->kind = kind;
        order->selection = std::move(selection);
        order->deletedFrom = from;
        order->liveCount = liveCount;
        order->messagesAs = as;
        DomainExport::ExportData(order);  // deletes the order
    }

    bool hadTz_ = false;
    std::string saved_;
};

std::unique_ptr<Note> MakeNote(const char* title) {
    auto note = std::make_unique<Note>();
    note->title = title;
    note->body = "Milk";
    note->createDate = "2024-11-10 16:20:00";
    return note;
}

std::unique_ptr<Message> Said(const char* date, const char* text, const char* from = "") {
    auto message = std::make_unique<Message>();
    message->date = date;
    message->type = 1;
    message->text = text;
    message->deletedFrom = from;
    return message;
}

std::string Browse(const std::string& page, const std::string& profile) {
    return fixture::Browse("file://" + ConversationPage::UrlPath(page), profile, "--dump-dom");
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(DeletedReports, ATableReportGivesDeletedItemsAColumnThatSaysWhereEachWasFound) {
    std::unique_ptr<Note> kept = MakeNote("Kept");
    std::unique_ptr<Note> binned = MakeNote("Binned");
    std::unique_ptr<Note> carved = MakeNote("Carved");
    RecordList records = {kept.get(), binned.get(), carved.get()};
    const std::vector<std::string> from = {"recently-deleted", "free-space"};

    TempDir both;
    Export(CT_NOTE, &records, {0, 1, 2}, &from, 1, both);
    const std::string report = ReadFile(both.Path("Notes.html"));
    ASSERT_FALSE(report.empty());
    EXPECT_NE(report.find("<th>Contents</th><th>Deleted</th></tr>"), std::string::npos);
    EXPECT_NE(report.find("<td>Kept</td><td>Milk</td><td></td></tr>"), std::string::npos);
    EXPECT_NE(report.find("<td>Binned</td><td>Milk</td><td>Recently Deleted</td></tr>"),
              std::string::npos);
    EXPECT_NE(report.find("<td>Carved</td><td>Milk</td><td>Free space</td></tr>"),
              std::string::npos);
    EXPECT_NE(report.find(std::string("<p class=\"note\">\n") + kZone + "\n</p>"),
              std::string::npos);

    // Live items only: no such column, the zone all the same.
    TempDir live;
    Export(CT_NOTE, &records, {0}, &from, 1, live);
    const std::string plain = ReadFile(live.Path("Notes.html"));
    EXPECT_EQ(plain.find("Deleted"), std::string::npos);
    EXPECT_NE(plain.find(kZone), std::string::npos);

    if (!fixture::HaveHeadlessBrowser()) GTEST_SKIP() << "no " << fixture::kHeadlessBrowser;
    const std::string dom = Browse(both.Path("Notes.html"), both.Path("profile"));
    ASSERT_FALSE(dom.empty()) << "the browser wrote nothing";
    EXPECT_EQ(Count(dom, "<th>"), 5u);
    EXPECT_NE(dom.find("<td>Free space</td>"), std::string::npos);
    EXPECT_NE(dom.find(kZone), std::string::npos);
}

TEST_F(DeletedReports, MessagesMarkEachDeletedMessageInTheTableAndOnThePages) {
    Sms chat;
    chat.id = "+15551234567";
    chat.phone = "+15551234567";
    chat.messages.push_back(Said("2024-03-01 10:00:00", "Kept"));
    chat.messages.push_back(Said("2024-03-01 10:01:00", "Regretted", "recently-deleted"));
    chat.messages.push_back(Said("2024-03-01 10:02:00", "Carved", "wal"));
    RecordList records = {&chat};

    TempDir table;
    Export(CT_SMS, &records, {0}, nullptr, 1, table);
    const std::string report = ReadFile(table.Path("Messages.html"));
    EXPECT_NE(report.find("<th>Text</th><th>Deleted</th></tr>"), std::string::npos);
    EXPECT_NE(report.find("<td>Kept</td><td></td></tr>"), std::string::npos);
    EXPECT_NE(report.find("<td>Regretted</td><td>Recently Deleted</td></tr>"), std::string::npos);
    EXPECT_NE(report.find("<td>Carved</td><td>Database log</td></tr>"), std::string::npos);

    TempDir pages;
    Export(CT_SMS, &records, {0}, nullptr, 1, pages, ExportObj::MessagesAs::kPages);
    const std::string page = pages.Path("+15551234567.html");
    const std::string html = ReadFile(page);
    ASSERT_FALSE(html.empty());
    EXPECT_EQ(Count(html, "message sent deleted"), 2u);
    EXPECT_NE(html.find("Deleted (Recently Deleted)"), std::string::npos);
    EXPECT_NE(html.find("Deleted (Database log)"), std::string::npos);
    EXPECT_NE(html.find(kZone), std::string::npos);
    EXPECT_NE(ReadFile(pages.Path("Conversations.html")).find(kZone), std::string::npos);

    if (!fixture::HaveHeadlessBrowser()) GTEST_SKIP() << "no " << fixture::kHeadlessBrowser;
    const std::string dom = Browse(page, pages.Path("profile"));
    ASSERT_FALSE(dom.empty()) << "the browser wrote nothing";
    EXPECT_EQ(Count(dom, "class=\"bubble\""), 3u);
    EXPECT_EQ(Count(dom, "class=\"deleted-mark\""), 2u);
}

}  // namespace
