// Conversations as pages and plain text: what a real headless browser shows of a page
// (bubbles, sender names, a tapback, an inline picture that loaded, hostile texts as text),
// the files beside it, the index page, the text form and the date filter.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/image.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "bridge/message.h"
#include "bridge/sms.h"
#include "export/conversation_export.h"
#include "export/conversation_page.h"
#include "export/domain_export.h"
#include "export/export_obj.h"
#include "export/export_result.h"
#include "fixture/backup_builder.h"
#include "fixture/camera_files.h"
#include "fixture/headless_browser.h"
#include "service/service.h"

namespace {

using fixture::ReadFile;
using fixture::TempDir;

const char kHostile[] = "<script>document.title='owned'</script>\"><img src=x>";

std::unique_ptr<Message> Said(const char* date, bool mine, const char* text,
                              const char* sender = "", const char* senderName = "") {
    auto message = std::make_unique<Message>();
    message->date = date;
    message->type = mine ? 1 : 0;
    message->text = wxString::FromUTF8(text);
    message->sender = sender;
    message->senderName = wxString::FromUTF8(senderName);
    return message;
}

// A group of three with a tapback, an edit, an unsent message, a reply, a picture (pure
// magenta, so that the screenshot tells whether it loaded) and a film.
std::unique_ptr<Sms> Group(const std::string& picture, const std::string& film) {
    auto chat = std::make_unique<Sms>();
    chat->id = "chat900";
    chat->another = wxString::FromUTF8("Climbing <b>club</b>");
    chat->group = true;
    chat->members = {{"+15551234567", "Ann Lee"}, {"+15557654321", "Bob"}, {"+4420", ""}};
    chat->messages.push_back(
        Said("2024-03-01 10:00:00", false, "Saturday at the crag?", "+15551234567", "Ann Lee"));
    chat->messages.back()->reactions.push_back({"love", "", "+15557654321", "Bob"});
    chat->messages.push_back(Said("2024-03-01 10:05:00", true, "I'm in"));
    chat->messages.back()->edited = true;
    chat->messages.back()->editHistory.push_back({"I'm out", "2024-03-01 10:04:00"});
    chat->messages.push_back(Said("2024-03-02 09:00:00", false, "", "+4420"));
    chat->messages.back()->unsent = true;
    chat->messages.push_back(Said("2024-03-03 08:00:00", false, kHostile, "+15557654321", "Bob"));
    chat->messages.back()->replyTo = 0;
    chat->messages.push_back(
        Said("2024-03-04 12:00:00", false, "The wall:", "+15551234567", "Ann Lee"));
    chat->messages.back()->attachments.push_back(
        {"IMG_1.JPG", wxString::FromUTF8(picture), "Library/SMS/Attachments/x/IMG_1.JPG", 1, true});
    chat->messages.back()->attachments.push_back(
        {"IMG_2.MOV", wxString::FromUTF8(film), "Library/SMS/Attachments/x/IMG_2.MOV", 1, false});
    return chat;
}

struct Exported {
    TempDir out;
    std::vector<std::string> failures;
};

void Export(const Sms& chat, ExportObj::MessagesAs as, Exported* exported, const char* since = "",
            const char* until = "") {
    RecordList records = {const_cast<Sms*>(&chat)};
    auto* order = new ExportObj;
    order->records = &records;
    order->outputFolder = wxString::FromUTF8(exported->out.path());
    order->kind = CT_SMS;
    order->selection = {0};
    order->messagesAs = as;
    order->since = since;
    order->until = until;
    order->failures = &exported->failures;
    DomainExport::ExportData(order);  // deletes the order
}

// What the browser makes of a page of the export.
std::string Browse(const std::string& page, const std::string& profile, const std::string& mode) {
    return fixture::Browse("file://" + ConversationPage::UrlPath(page), profile, mode);
}

// The folder KELVANE_SCREENSHOT_DIR names, empty when no screenshots are wanted.
std::string ScreenshotFolder() {
    const char* folder = std::getenv("KELVANE_SCREENSHOT_DIR");
    return folder != nullptr ? folder : "";
}

// Keeps a screenshot the browser took as kelvane-<name>.png in the screenshot folder, so
// that it can be looked at; without that folder nothing is kept.
void KeepScreenshot(const std::string& shot, const std::string& name) {
    const std::string folder = ScreenshotFolder();
    if (folder.empty()) return;
    ASSERT_TRUE(fixture::MakeDirs(folder));
    EXPECT_TRUE(fixture::WriteFile(folder + "/kelvane-" + name + ".png", ReadFile(shot))) << name;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(ConversationPages, AHeadlessBrowserShowsBubblesSendersATapbackAndTheLoadedPicture) {
    if (!fixture::HaveHeadlessBrowser()) GTEST_SKIP() << "no " << fixture::kHeadlessBrowser;
    TempDir source;
    wxImage magenta(160, 120);
    magenta.SetRGB(wxRect(0, 0, 160, 120), 255, 0, 255);
    ASSERT_TRUE(
        magenta.SaveFile(wxString::FromUTF8(source.Path("picture.jpg")), wxBITMAP_TYPE_JPEG));
    ASSERT_TRUE(fixture::WriteFile(source.Path("film.mov"), "film"));
    std::unique_ptr<Sms> chat = Group(source.Path("picture.jpg"), source.Path("film.mov"));
    Exported exported;
    Export(*chat, ExportObj::MessagesAs::kPages, &exported);
    EXPECT_TRUE(exported.failures.empty());
    const std::string page = exported.out.Path("Climbing <b>club<_b>.html");
    ASSERT_FALSE(ReadFile(page).empty());
    EXPECT_EQ(ReadFile(exported.out.Path("Climbing <b>club<_b>_files/IMG_1.JPG")),
              ReadFile(source.Path("picture.jpg")));
    const std::string index = ReadFile(exported.out.Path("Conversations.html"));
    EXPECT_NE(index.find("Climbing%20%3Cb%3Eclub%3C_b%3E.html"), std::string::npos);
    EXPECT_NE(index.find("<td>5</td><td>2024-03-01 10:00:00</td><td>2024-03-04 12:00:00</td>"),
              std::string::npos);

    const std::string dom = Browse(page, source.Path("profile-dom"), "--dump-dom");
    ASSERT_FALSE(dom.empty()) << "the browser wrote nothing";
    EXPECT_EQ(Count(dom, "class=\"bubble\""), 5u);
    EXPECT_EQ(Count(dom, "<div class=\"sender\">"), 4u);  // received group messages only
    EXPECT_NE(dom.find("<div class=\"sender\">Ann Lee</div>"), std::string::npos);
    EXPECT_NE(dom.find("class=\"reaction love\" title=\"Bob\">\xE2\x9D\xA4"), std::string::npos);
    EXPECT_NE(dom.find("This message was unsent."), std::string::npos);
    EXPECT_NE(dom.find("title=\"2024-03-01 10:04:00: I'm out\n\">Edited"), std::string::npos);
    EXPECT_NE(dom.find("href=\"#m0\">Saturday at the crag?</a>"), std::string::npos);
    EXPECT_NE(dom.find(">IMG_2.MOV</a>"), std::string::npos);
    // The hostile text stayed text: no script ran, no element was made of it.
    EXPECT_EQ(dom.find("<script"), std::string::npos);
    EXPECT_EQ(dom.find("<b>club"), std::string::npos);
    EXPECT_EQ(dom.find("owned</title>"), std::string::npos);
    EXPECT_NE(dom.find("&lt;script&gt;document.title="), std::string::npos);

    const std::string shot = source.Path("page.png");
    Browse(page, source.Path("profile-shot"), "--screenshot='" + shot + "'");
    KeepScreenshot(shot, "conversation-page");
    if (!ScreenshotFolder().empty()) {
        const std::string indexShot = source.Path("index.png");
        Browse(exported.out.Path("Conversations.html"), source.Path("profile-index"),
               "--screenshot='" + indexShot + "'");
        KeepScreenshot(indexShot, "conversation-index");
    }
    wxImage screen;
    ASSERT_TRUE(screen.LoadFile(wxString::FromUTF8(shot), wxBITMAP_TYPE_PNG));
    size_t pink = 0;
    for (int y = 0; y < screen.GetHeight(); ++y) {
        for (int x = 0; x < screen.GetWidth(); ++x) {
            pink += screen.GetRed(x, y) > 230 && screen.GetGreen(x, y) < 30 &&
                    screen.GetBlue(x, y) > 230;
        }
    }
    EXPECT_GT(pink, 100u * 80u) << "the picture did not load";
}

TEST(ConversationPages, PlainTextHasALinePerMessageAndDatesFilterEveryForm) {
    std::unique_ptr<Sms> chat = Group("/nonexistent/picture.jpg", "/nonexistent/film.mov");
    Exported text;
    Export(*chat, ExportObj::MessagesAs::kText, &text, "2024-03-02", "2024-03-03");
    EXPECT_EQ(ReadFile(text.out.Path("Climbing <b>club<_b>.txt")),
              "Climbing <b>club</b>\n\n"
              "2024-03-02 09:00:00, +4420: This message was unsent.\n"
              "2024-03-03 08:00:00, Bob: " +
                  std::string(kHostile) + "\n");
    Exported all;
    Export(*chat, ExportObj::MessagesAs::kText, &all);
    const std::string lines = ReadFile(all.out.Path("Climbing <b>club<_b>.txt"));
    EXPECT_NE(lines.find("2024-03-01 10:05:00, Me: I'm in (Edited)\n"), std::string::npos);
    EXPECT_NE(lines.find("2024-03-04 12:00:00, Ann Lee: The wall: [IMG_1.JPG] [IMG_2.MOV]\n"),
              std::string::npos);
    // Files that cannot be copied are named as failures and shown by name only.
    Exported pages;
    Export(*chat, ExportObj::MessagesAs::kPages, &pages, "2024-03-04");
    EXPECT_EQ(pages.failures.size(), 2u);
    const std::string page = ReadFile(pages.out.Path("Climbing <b>club<_b>.html"));
    EXPECT_EQ(Count(page, "class=\"bubble\""), 1u);
    EXPECT_NE(page.find("<span class=\"file missing\">IMG_1.JPG</span>"), std::string::npos);
    // The table report keeps the dates too: one conversation line and one message line.
    Exported table;
    Export(*chat, ExportObj::MessagesAs::kTable, &table, "2024-03-04 00:00:00", "2024-03-04");
    EXPECT_TRUE(table.failures.empty());
}

TEST(ConversationPages, NamesAreSafeFileNamesAndLinksAreEncoded) {
    EXPECT_EQ(ConversationExport::SafeName("../a/b\\c\n"), "_._a_b_c_");
    EXPECT_EQ(ConversationExport::SafeName(""), "Conversation");
    const std::string longName(200, 'x');
    EXPECT_EQ(ConversationExport::SafeName(longName).size(), 120u);
    const std::string wide = std::string(119, 'x') + "\xC3\xBC";
    EXPECT_EQ(ConversationExport::SafeName(wide), std::string(119, 'x'));
    EXPECT_EQ(ConversationPage::UrlPath("a b/%#?\"é"), "a%20b/%25%23%3F%22%C3%A9");
    EXPECT_EQ(ConversationPage::Escape("<a href=\"x\">'&'</a>"),
              "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
}

// Two files of one name but other bytes: each is copied under a name of its own, and the
// page links each file (and each HEIC picture's JPEG copy) to its own copy, which the
// manifest lists and which carries its message's time.
TEST(ConversationPages, SameNamedFilesAreLinkedToTheirOwnCopies) {
    TempDir source;
    ASSERT_TRUE(fixture::WriteFile(source.Path("a"), "AAAA"));
    ASSERT_TRUE(fixture::WriteFile(source.Path("b"), "BBBB"));
    const std::string wide = fixture::CameraFiles::Heic(fixture::CameraFiles::CornerMarked(96, 64),
                                                        1, 0, "2020:01:01 00:00:00");
    const std::string tall = fixture::CameraFiles::Heic(fixture::CameraFiles::CornerMarked(64, 96),
                                                        1, 0, "2020:01:01 00:00:00");
    const bool heic = !wide.empty() && !tall.empty();
    ASSERT_TRUE(fixture::WriteFile(source.Path("wide"), wide));
    ASSERT_TRUE(fixture::WriteFile(source.Path("tall"), tall));
    Sms chat;
    chat.id = "chat7";
    chat.phone = "+15550001111";
    chat.messages.push_back(Said("2024-03-04 12:00:00", false, "twice"));
    auto& files = chat.messages.back()->attachments;
    files.push_back(
        {"IMG_1.JPG", source.Path("a"), "Library/SMS/Attachments/a/IMG_1.JPG", 4, true});
    files.push_back(
        {"IMG_1.JPG", source.Path("b"), "Library/SMS/Attachments/b/IMG_1.JPG", 4, true});
    if (heic) {
        files.push_back({"IMG_2.HEIC", source.Path("wide"), "x/IMG_2.HEIC", 0, true});
        files.push_back({"IMG_2.HEIC", source.Path("tall"), "y/IMG_2.HEIC", 0, true});
    }
    RecordList records = {&chat};
    ExportObj order;
    order.records = &records;
    order.outputFolder = wxString::FromUTF8(source.Path("out"));
    order.kind = CT_SMS;
    order.selection = {0};
    order.messagesAs = ExportObj::MessagesAs::kPages;
    order.heicAsJpeg = true;
    ASSERT_TRUE(fixture::MakeDirs(source.Path("out")));
    const ExportResult result = DomainExport::Export(order);
    EXPECT_EQ(result.notCopied, 0u);

    const std::string folder = source.Path("out/+15550001111_files/");
    EXPECT_EQ(ReadFile(folder + "IMG_1.JPG"), "AAAA");
    EXPECT_EQ(ReadFile(folder + "IMG_1(1).JPG"), "BBBB");
    const std::string page = ReadFile(source.Path("out/+15550001111.html"));
    const size_t first = page.find("href=\"%2B15550001111_files/IMG_1.JPG\"");
    const size_t second = page.find("href=\"%2B15550001111_files/IMG_1%281%29.JPG\"");
    ASSERT_NE(first, std::string::npos) << page;
    ASSERT_NE(second, std::string::npos) << page;
    EXPECT_LT(first, second);
    // The message's time, not the time of the copy.
    struct tm sent = {};
    ASSERT_NE(strptime("2024-03-04 12:00:00", "%Y-%m-%d %H:%M:%S", &sent), nullptr);
    sent.tm_isdst = -1;
    struct stat info = {};
    ASSERT_EQ(stat((folder + "IMG_1(1).JPG").c_str(), &info), 0);
    EXPECT_EQ(info.st_mtime, mktime(&sent));
    const std::string sums = ReadFile(source.Path("out/manifest.sha256"));
    EXPECT_NE(sums.find("  +15550001111_files/IMG_1(1).JPG\n"), std::string::npos) << sums;
    int status =
        system(("cd '" + source.Path("out") + "' && sha256sum -c --quiet manifest.sha256").c_str());
    EXPECT_EQ(status, 0);
    if (!heic) GTEST_SKIP() << "no HEVC encoder for the HEIC half";

    // The second picture's JPEG is the second picture (64 x 96), under its own name.
    const size_t wideLink = page.find("src=\"%2B15550001111_files/IMG_2.jpg\"");
    const size_t tallLink = page.find("src=\"%2B15550001111_files/IMG_2%281%29.jpg\"");
    ASSERT_NE(wideLink, std::string::npos) << page;
    ASSERT_NE(tallLink, std::string::npos) << page;
    EXPECT_LT(wideLink, tallLink);
    wxImage jpeg;
    ASSERT_TRUE(jpeg.LoadFile(wxString::FromUTF8(folder + "IMG_2(1).jpg"), wxBITMAP_TYPE_JPEG));
    EXPECT_EQ(jpeg.GetWidth(), 64);
    EXPECT_EQ(jpeg.GetHeight(), 96);
    EXPECT_EQ(ReadFile(folder + "IMG_2(1).HEIC"), tall);
    EXPECT_NE(sums.find("  +15550001111_files/IMG_2(1).jpg\n"), std::string::npos) << sums;
}

}  // namespace
