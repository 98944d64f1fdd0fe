// The export of checked items: records of every kind written as reports through the shipped
// template (staged beside the test binary), media copied into the chosen folder, and the
// finish event that always follows.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/event.h>
#include <wx/translation.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bridge/calendar.h"
#include "bridge/call_history.h"
#include "bridge/contact.h"
#include "bridge/dh_thread_event.h"
#include "bridge/note.h"
#include "bridge/photo.h"
#include "bridge/safari_history.h"
#include "bridge/sms.h"
#include "bridge/voice_memos.h"
#include "export/domain_export.h"
#include "export/export_obj.h"
#include "export/export_result.h"
#include "fixture/backup_builder.h"
#include "fixture/small_mount.h"
#include "service/service.h"

namespace {

using fixture::ReadFile;
using fixture::TempDir;

// Writes a file, creating its folder first.
bool WriteFile(const std::string& path, const std::string& bytes) {
    return fixture::MakeDirs(path.substr(0, path.rfind('/'))) && fixture::WriteFile(path, bytes);
}
typedef std::vector<std::string> Strings;

// Takes the events the export queues, as the content browser would receive them.
class FinishCounter : public wxEvtHandler {
  public:
    void QueueEvent(wxEvent* event) override {
        ids.push_back(event->GetId());
        types.push_back(event->GetEventType());
        if (DhThreadEvent* carrier = dynamic_cast<DhThreadEvent*>(event)) {
            results.emplace_back(static_cast<ExportResult*>(carrier->payload));
        }
        delete event;
    }
    std::vector<int> ids;
    std::vector<wxEventType> types;
    std::vector<std::unique_ptr<ExportResult>> results;
};

// Owns the records an order points to, as a device would.
class Records {
  public:
    ~Records() {
        for (VqBase* record : list) delete record;
    }
    template <typename T>
    T* Add() {
        T* record = new T;
        list.push_back(record);
        return record;
    }
    RecordList list;
};

bool IsManifest(const std::string& name) {
    return name == "manifest.csv" || name == "manifest.json" || name == "manifest.sha256";
}

// The names in folder, the manifest the export writes beside its files left out.
Strings Entries(const std::string& folder) {
    Strings names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != ".." && !IsManifest(name)) names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::string Unescape(std::string text) {
    const std::pair<const char*, const char*> refs[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
    for (const auto& [ref, ch] : refs) {
        for (size_t p = text.find(ref); p != std::string::npos; p = text.find(ref, p + 1)) {
            text.replace(p, std::string(ref).size(), ch);
        }
    }
    return text;
}

// The table rows of a report, each as its cell texts joined by "|", references decoded.
Strings ReportRows(const std::string& path) {
    const std::string html = ReadFile(path);
    Strings rows;
    for (size_t at = html.find("<tr>"); at != std::string::npos; at = html.find("<tr>", at)) {
        const size_t end = html.find("</tr>", at);
        std::string cells;
        for (size_t cell = html.find("<t", at + 4); cell < end; cell = html.find("<t", cell)) {
            const size_t open = cell + 4;
            const size_t close = html.find("</t", open);
            if (cell != html.find("<t", at + 4)) cells += '|';
            cells += Unescape(html.substr(open, close - open));
            cell = close + 5;
        }
        rows.push_back(cells);
        at = end;
    }
    return rows;
}

// Runs one export the way the browser starts it: a heap order that the export deletes.
void Export(FinishCounter& handler, RecordList* records, int kind, std::vector<int32_t> selection,
            const std::string& folder) {
    auto* order = new ExportObj;
    order->handler = &handler;
    order->records = records;
    order->kind = kind;
    order->selection = std::move(selection);
    order->outputFolder = wxString::FromUTF8(folder);
    DomainExport::ExportData(order);
}

}  // namespace

TEST(DomainExport, CallHistoryRowsAreNumberedInSelectionOrder) {
    TempDir tmp;
    Records records;
    for (int i = 0; i < 5; ++i) {
        CallHistory* call = records.Add<CallHistory>();
        call->name = wxString::Format("Caller %d", i);
        call->address = wxString::Format("+49 30 %d", i);
        call->date = wxString::Format("2024-03-0%d 10:00:00", i + 1);
        call->type = "Incoming";
        call->duration = wxString::Format("00:01:0%d", i);
    }
    static_cast<CallHistory*>(records.list[2])->name = wxString::FromUTF8("Zoë & \"Ben\"");

    FinishCounter handler;
    Export(handler, &records.list, CT_CALL_HISTORY, {4, 0, 2}, tmp.path());
    EXPECT_EQ(ReportRows(tmp.Path("Call History.html")),
              (Strings{"ID|Name|Phone Number|Date Time|Type|Duration",
                       "1|Caller 4|+49 30 4|2024-03-05 10:00:00|Incoming|00:01:04",
                       "2|Caller 0|+49 30 0|2024-03-01 10:00:00|Incoming|00:01:00",
                       "3|Zoë & \"Ben\"|+49 30 2|2024-03-03 10:00:00|Incoming|00:01:02"}));
    EXPECT_EQ(handler.ids, std::vector<int>{kExportFinishedEventId});
    EXPECT_EQ(handler.types, std::vector<wxEventType>{wxEVT_THREAD});
    const std::string html = ReadFile(tmp.Path("Call History.html"));
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(html.find("<title>\nCall History\n</title>"), std::string::npos);
}

// A person's numbers and addresses in one cell, label first, one a line, right after the
// name; the columns that hold something before those that are empty.
TEST(DomainExport, ContactsShowTheirLabelledValuesOneALineAndTheirDataFirst) {
    TempDir tmp;
    Records records;
    Contact* plain = records.Add<Contact>();
    plain->name = "Ann Lee";
    plain->organization = "Lee & Partners";
    plain->creationDate = "2020-01-02 03:04:05";
    Contact* rich = records.Add<Contact>();
    rich->name = wxString::FromUTF8("李雷");
    rich->birthday = "1990-05-06";
    rich->properties.emplace_back("Mobile", "+86 138 0000 0000");
    rich->properties.emplace_back("Mobile", "+86 139 1111 1111");
    rich->properties.emplace_back("", "lei@example.com");

    FinishCounter handler;
    Export(handler, &records.list, CT_CONTACT, {0, 1}, tmp.path());
    EXPECT_EQ(ReportRows(tmp.Path("Contacts.html")),
              (Strings{"ID|Name|Contact Details|Organization|Birthday|Create Date|Job Title|"
                       "Department|Nick Name|Note",
                       "1|Ann Lee||Lee & Partners||2020-01-02 03:04:05||||",
                       "2|李雷|Mobile: +86 138 0000 0000\nMobile: +86 139 1111 1111\n"
                       "lei@example.com||1990-05-06|||||"}));
}

TEST(DomainExport, ConversationsListTheirMessagesAsSentOrReceived) {
    TempDir tmp;
    Records records;
    Sms* empty = records.Add<Sms>();
    empty->phone = "+33 6 00 00 00 00";
    empty->another = wxString::FromUTF8("Chloé");
    Sms* chat = records.Add<Sms>();
    chat->phone = "+81 90 0000 0000";
    chat->another = wxString::FromUTF8("さくら");
    const std::pair<uint64_t, const char*> messages[] = {
        {0, "こんにちは"}, {1, "<script>alert(1)</script>"}, {2, "line one\nline two"}};
    for (const auto& [type, text] : messages) {
        auto message = std::make_unique<Message>();
        message->type = type;
        message->text = wxString::FromUTF8(text);
        message->date = "2024-06-01 12:00:00";
        chat->messages.push_back(std::move(message));
    }

    FinishCounter handler;
    Export(handler, &records.list, CT_SMS, {1, 0}, tmp.path());
    EXPECT_EQ(ReportRows(tmp.Path("Messages.html")),
              (Strings{"ID|Name|Phone Number|Date Time|Type|Text", "1|さくら|+81 90 0000 0000|||",
                       "|||2024-06-01 12:00:00|Received|こんにちは",
                       "|||2024-06-01 12:00:00|Sent|<script>alert(1)</script>",
                       "|||2024-06-01 12:00:00|Sent|line one\nline two",
                       "2|Chloé|+33 6 00 00 00 00|||"}));
    const std::string html = ReadFile(tmp.Path("Messages.html"));
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
}

TEST(DomainExport, OtherTextKindsFillTheirColumns) {
    Records notes;
    Note* dated = notes.Add<Note>();
    dated->createDate = "2023-01-01 08:00:00";
    dated->modifyDate = "2023-02-01 08:00:00";
    dated->title = "Shopping";
    dated->body = "<b>milk</b>\neggs";
    Note* undated = notes.Add<Note>();
    undated->modifyDate = "2023-03-01 09:30:00";
    undated->title = "Draft";

    Records pages;
    SafariHistory* page = pages.Add<SafariHistory>();
    page->title = "News";
    page->type = "History";
    page->url = "https://example.org/?a=1&b=2";

    Records events;
    Calendar* event = events.Add<Calendar>();
    event->title = "Dentist";
    event->location = "Main St 1";
    event->description = "Check-up";
    event->url = "https://dent.example";
    event->startDate = "2024-07-01 09:00:00";
    event->endDate = "2024-07-01 10:00:00";
    event->area = "Europe/Berlin";
    event->allDay = "No";
    event->status = "Done";
    // Floating: clock times wherever one is, said so instead of the library's mark.
    Calendar* floating = events.Add<Calendar>();
    floating->title = "Birthday";
    floating->area = "_float";
    floating->allDay = "YES";

    struct Case {
        RecordList* records;
        int kind;
        std::vector<int32_t> selection;
        const char* report;
        Strings rows;
    };
    const Case cases[] = {
        {&notes.list,
         CT_NOTE,
         {0, 1},
         "Notes.html",
         {"ID|Date Time|Title|Contents", "1|2023-01-01 08:00:00|Shopping|<b>milk</b>\neggs",
          "2|2023-03-01 09:30:00|Draft|"}},
        {&pages.list,
         CT_SAFARI,
         {0},
         "Safari.html",
         {"ID|Title|Type|Url", "1|News|History|https://example.org/?a=1&b=2"}},
        {&events.list,
         CT_CALENDAR,
         {0, 1},
         "Calendar.html",
         {"ID|Title|Location|Description|Url|Start Date Time|End Date Time|Area|All Day",
          "1|Dentist|Main St 1|Check-up|https://dent.example|2024-07-01 09:00:00|"
          "2024-07-01 10:00:00|Europe/Berlin|No",
          "2|Birthday||||||Floating|YES"}},
        {&events.list,
         CT_REMINDER,
         {0},
         "Reminders.html",
         {"ID|Title|Location|Description|Status|Start Date Time|Area",
          "1|Dentist|Main St 1|Check-up|Done|2024-07-01 09:00:00|Europe/Berlin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        TempDir tmp;
        FinishCounter handler;
        Export(handler, c.records, c.kind, c.selection, tmp.path());
        EXPECT_EQ(Entries(tmp.path()), Strings{c.report});
        EXPECT_EQ(ReportRows(tmp.Path(c.report)), c.rows);
        EXPECT_EQ(handler.ids, std::vector<int>{kExportFinishedEventId});
    }
}

TEST(DomainExport, ASecondReportTakesTheNextFreeName) {
    TempDir tmp;
    Records records;
    records.Add<Note>()->title = "first";
    records.Add<Note>()->title = "second";
    FinishCounter handler;
    Export(handler, &records.list, CT_NOTE, {0}, tmp.path());
    Export(handler, &records.list, CT_NOTE, {1, 0}, tmp.path());
    EXPECT_EQ(Entries(tmp.path()), (Strings{"Notes(1).html", "Notes.html"}));
    EXPECT_EQ(ReportRows(tmp.Path("Notes.html")),
              (Strings{"ID|Date Time|Title|Contents", "1||first|"}));
    EXPECT_EQ(ReportRows(tmp.Path("Notes(1).html")),
              (Strings{"ID|Date Time|Title|Contents", "1||second|", "2||first|"}));
    EXPECT_EQ(handler.ids, (std::vector<int>{kExportFinishedEventId, kExportFinishedEventId}));
    ASSERT_EQ(handler.results.size(), 2u);
    EXPECT_EQ(handler.results[0]->report, "Notes.html");
    EXPECT_EQ(handler.results[1]->report, "Notes(1).html");
    EXPECT_EQ(handler.results[1]->written, 2u);
    EXPECT_EQ(handler.results[1]->folder, wxString::FromUTF8(tmp.path()));
    EXPECT_EQ(handler.results[1]->failure, ExportResult::kNoFailure);
}

TEST(DomainExport, NothingToWriteStillFinishes) {
    TempDir tmp;
    Records records;
    records.Add<Note>()->title = "a note";
    FinishCounter handler;
    Export(handler, &records.list, CT_NOTE, {}, tmp.path());
    Export(handler, &records.list, 11, {0}, tmp.path());
    Export(handler, &records.list, CT_NOTE, {0}, tmp.Path("missing/folder"));
    EXPECT_TRUE(Entries(tmp.path()).empty());
    // No folder chosen: nothing may land in the file-system root.
    const bool rootReportBefore = access("/Notes.html", F_OK) == 0;
    Export(handler, &records.list, CT_NOTE, {0}, "");
    EXPECT_EQ(access("/Notes.html", F_OK) == 0, rootReportBefore);
    EXPECT_EQ(handler.ids, (std::vector<int>(4, kExportFinishedEventId)));
}

TEST(DomainExport, MediaCopiesKeepEveryFileInsideTheFolder) {
    TempDir tmp;
    ASSERT_TRUE(WriteFile(tmp.Path("backup/aa/aa11"), "first picture"));
    ASSERT_TRUE(WriteFile(tmp.Path("backup/bb/bb22"), "second picture"));
    ASSERT_TRUE(WriteFile(tmp.Path("backup/cc/cc33"), "third picture"));
    ASSERT_TRUE(WriteFile(tmp.Path("out/IMG_0002.PNG"), "the user's own file"));
    Records records;
    const std::pair<const char*, const char*> pictures[] = {
        {"backup/aa/aa11", "Media/DCIM/100APPLE/IMG_0001.JPG"},
        {"backup/bb/bb22", "Media/DCIM/101APPLE/IMG_0001.JPG"},
        {"backup/missing", "Media/DCIM/100APPLE/IMG_0009.JPG"},
        {"backup/cc/cc33", "../../IMG_0002.PNG"},
        {"backup/aa/aa11", "Media/DCIM/.."},
        {"backup/aa/aa11", "Media/DCIM/"},
    };
    for (const auto& [path, name] : pictures) {
        Photo* photo = records.Add<Photo>();
        photo->path = wxString::FromUTF8(tmp.Path(path));
        photo->fileName = name;
    }
    FinishCounter handler;
    Export(handler, &records.list, CT_CAMERA_ROLL, {0, 1, 2, 3, 4, 5}, tmp.Path("out"));
    EXPECT_EQ(Entries(tmp.Path("out")),
              (Strings{"IMG_0001(1).JPG", "IMG_0001.JPG", "IMG_0002(1).PNG", "IMG_0002.PNG"}));
    EXPECT_EQ(ReadFile(tmp.Path("out/IMG_0001.JPG")), "first picture");
    EXPECT_EQ(ReadFile(tmp.Path("out/IMG_0001(1).JPG")), "second picture");
    EXPECT_EQ(ReadFile(tmp.Path("out/IMG_0002.PNG")), "the user's own file");
    EXPECT_EQ(ReadFile(tmp.Path("out/IMG_0002(1).PNG")), "third picture");
    EXPECT_EQ(Entries(tmp.Path("backup")), (Strings{"aa", "bb", "cc"}));
    EXPECT_EQ(handler.ids, std::vector<int>{kExportFinishedEventId});
}

TEST(DomainExport, EveryMediaKindCopiesUnderItsOwnNameField) {
    TempDir tmp;
    ASSERT_TRUE(WriteFile(tmp.Path("backup/memo"), "RIFF audio"));
    ASSERT_TRUE(WriteFile(tmp.Path("backup/pic"), "picture"));
    Records memos;
    VoiceMemos* memo = memos.Add<VoiceMemos>();
    memo->path = wxString::FromUTF8(tmp.Path("backup/memo"));
    memo->name = "Media/Recordings/20240101 101500.m4a";
    memo->title = "not a file name";
    Records pictures;
    Photo* photo = pictures.Add<Photo>();
    photo->path = wxString::FromUTF8(tmp.Path("backup/pic"));
    photo->fileName = wxString::FromUTF8("Library/SMS/Attachments/ab/12/Фото.png");

    struct Case {
        RecordList* records;
        int kind;
        const char* expected;
    };
    const Case cases[] = {{&memos.list, CT_VOICE_MEMO, "20240101 101500.m4a"},
                          {&pictures.list, CT_SMS_ATTACHMENT, "Фото.png"},
                          {&pictures.list, CT_CAMERA_ROLL, "Фото.png"},
                          {&pictures.list, CT_PHOTO, "Фото.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TempDir out;
        FinishCounter handler;
        Export(handler, c.records, c.kind, {0}, out.path());
        EXPECT_EQ(Entries(out.path()), Strings{c.expected});
        EXPECT_EQ(handler.ids, std::vector<int>{kExportFinishedEventId});
    }
}

TEST(DomainExport, ReportNamesAndHeadersFollowTheLanguage) {
    const std::string catalogues = std::string(KELVANE_STAGE_DIR) + "/Language";
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(wxString::FromUTF8(catalogues));
    auto* translations = new wxTranslations;
    translations->SetLanguage("de");
    ASSERT_TRUE(translations->AddCatalog("language"));
    wxTranslations::Set(translations);

    TempDir tmp;
    Records records;
    CallHistory* call = records.Add<CallHistory>();
    call->name = "Anna";
    FinishCounter handler;
    Export(handler, &records.list, CT_CALL_HISTORY, {0}, tmp.path());
    wxTranslations::Set(nullptr);

    const Strings entries = Entries(tmp.path());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0], "Call History.html");
    EXPECT_EQ(entries[0].substr(entries[0].size() - 5), ".html");
    const Strings rows = ReportRows(tmp.Path(entries[0]));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0], "ID|Name|Phone Number|Date Time|Type|Duration");
    EXPECT_EQ(rows[1], "1|Anna||||");
    // The title is in the same language as the name and the headers.
    const std::string html = ReadFile(tmp.Path(entries[0]));
    EXPECT_EQ(html.find("Call History"), std::string::npos);
    EXPECT_NE(html.find("<title>\n" + entries[0].substr(0, entries[0].size() - 5) + "\n</title>"),
              std::string::npos);
}

namespace {

std::string WriteSource(const TempDir& dir, const std::string& name, size_t bytes) {
    const std::string path = dir.Path(name);
    FILE* file = std::fopen(path.c_str(), "wb");
    const std::string content(bytes, 'p');
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
    return path;
}

}  // namespace

// Every way an export can fail says what failed, and what it managed to write.
TEST(DomainExport, TheResultNamesWhatFailed) {
    TempDir sources;
    Records records;
    records.Add<Note>()->title = "a note";
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        Photo* photo = records.Add<Photo>();
        photo->fileName = name;
        photo->path = WriteSource(sources, name, 40 * 1024);
    }
    static_cast<Photo*>(records.list[3])->path = sources.Path("gone.jpg");

    {
        SCOPED_TRACE("a file missing from the backup");
        TempDir out;
        FinishCounter handler;
        Export(handler, &records.list, CT_CAMERA_ROLL, {1, 2, 3}, out.path());
        ASSERT_EQ(handler.results.size(), 1u);
        const ExportResult& result = *handler.results[0];
        EXPECT_EQ(result.selected, 3u);
        EXPECT_EQ(result.written, 2u);
        EXPECT_EQ(result.notCopied, 1u);
        EXPECT_EQ(result.failure, ExportResult::kSourceMissing);
    }
    {
        SCOPED_TRACE("a read-only folder");
        fixture::SmallMount readOnly(1 << 20, true);
        if (!readOnly.ok()) GTEST_SKIP() << "no mount allowed here";
        FinishCounter handler;
        Export(handler, &records.list, CT_NOTE, {0}, readOnly.path());
        Export(handler, &records.list, CT_CAMERA_ROLL, {1, 2}, readOnly.path());
        ASSERT_EQ(handler.results.size(), 2u);
        EXPECT_EQ(handler.results[0]->written, 0u);
        EXPECT_TRUE(handler.results[0]->report.empty());
        EXPECT_EQ(handler.results[0]->failure, ExportResult::kFolderNotWritable);
        EXPECT_EQ(handler.results[1]->written, 0u);
        EXPECT_EQ(handler.results[1]->notCopied, 2u);
        EXPECT_EQ(handler.results[1]->failure, ExportResult::kFolderNotWritable);
    }
    {
        SCOPED_TRACE("a full disk");
        fixture::SmallMount small(256 * 1024, false);
        ASSERT_TRUE(small.ok());
        small.FillLeaving(60 * 1024);
        FinishCounter handler;
        Export(handler, &records.list, CT_CAMERA_ROLL, {1, 2}, small.path());
        ASSERT_EQ(handler.results.size(), 1u);
        EXPECT_EQ(handler.results[0]->written, 1u);
        EXPECT_EQ(handler.results[0]->notCopied, 1u);
        EXPECT_EQ(handler.results[0]->failure, ExportResult::kDiskFull);
        small.FillLeaving(0);
        Export(handler, &records.list, CT_NOTE, {0}, small.path());
        ASSERT_EQ(handler.results.size(), 2u);
        EXPECT_EQ(handler.results[1]->written, 0u);
        EXPECT_EQ(handler.results[1]->failure, ExportResult::kDiskFull);
        EXPECT_NE(access((small.path() + "/Notes.html").c_str(), F_OK), 0);
    }
}
