#include "cli_fixture_backup.h"

#include "fixture/address_book_fixture.h"
#include "fixture/calendar_fixture.h"
#include "fixture/call_history_fixture.h"
#include "fixture/notes_fixture.h"
#include "fixture/photos_fixture.h"
#include "fixture/recordings_fixture.h"
#include "fixture/safari_fixture.h"
#include "fixture/sms_fixture.h"

namespace {

using fixture::BackupBuilder;

const char kMobile[] = "_$!<Mobile>!$_";
const char kHome[] = "_$!<Home>!$_";
// The address book's property numbers of e-mails, addresses and URLs (phones are 3).
const int kEmail = 4;
const int kAddress = 5;
const int kUrl = 22;

struct MediaFile {
    const char* domain;
    const char* path;
    char fill;  // makes each file's bytes its own
};

const MediaFile kMedia[] = {
    {"CameraRollDomain", "Media/DCIM/100APPLE/IMG_0001.JPG", 'a'},
    {"CameraRollDomain", "Media/DCIM/101APPLE/IMG_0001.JPG", 'b'},
    {"MediaDomain", "Media/PhotoData/Sync/100SYNCD/IMG_2001.JPG", 'c'},
    {"MediaDomain", "Library/SMS/Attachments/ab/12/X/Zoë, \"beach\".jpeg", 'd'},
    {"MediaDomain", "Media/Recordings/20241103 184512.m4a", 'e'},
};

std::string Bytes(char fill, size_t size) {
    std::string bytes = fixture::PhotosFixture::JpegBytes(size);
    for (size_t i = 64; i < bytes.size(); i += 7) bytes[i] = fill;
    return bytes;
}

fixture::AddressBookFixture People() {
    fixture::AddressBookFixture book;
    fixture::PersonDetails ann;
    ann.organization = "Schneider & Söhne; Bau";
    ann.department = "Planung, \"Nord\"";
    ann.note = "Met at the fair.\nLikes jazz; hates mornings, \\ and \"quotes\".";
    ann.birthday = "1988-04-17";
    ann.jobTitle = "Architektin";
    ann.nickname = "Annie";
    ann.creationDate = 580000000.0;
    book.AddPerson(1, "Ann", "\"Lee\"", "Müller, Jr.", ann);
    book.AddValue(1, kMobile, "+49 1512 3456789");
    book.AddValue(1, kMobile, "+49 1523 9876543");
    book.AddValue(1, kHome, "ann.mueller@example.de", kEmail);
    book.AddValue(1, "Homepage", "https://example.de/ann?x=1,2;3", kUrl);
    // Letters in a number, an e-mail without a label: kept by the store's property type.
    book.AddValue(1, "_$!<Main>!$_", "1-800-MY-APPLE");
    book.AddValue(1, nullptr, "ann@example.org", kEmail);
    const int64_t address = book.AddValue(1, kHome, nullptr, kAddress);
    book.AddEntry(address, "Street", "Hauptstraße 5, Hinterhaus");
    book.AddEntry(address, "City", "Köln");
    fixture::PersonDetails fang;
    fang.note = "上海设计工作室 — 设计师";
    book.AddPerson(2, "王芳", nullptr, nullptr, fang);
    book.AddValue(2, kMobile, "+86 138 0013 8000");
    book.AddPerson(3, nullptr, nullptr, nullptr);
    fixture::PersonDetails works;
    works.organization = "Stadtwerke Köln";
    book.AddPerson(4, nullptr, nullptr, nullptr, works);
    book.AddValue(4, "Störung", "+49 221 1780", 3);
    return book;
}

fixture::SmsFixture Conversations() {
    fixture::SmsFixture sms;
    const int64_t ann = sms.AddChat("+4915123456789");
    sms.AddMessage(ann, "Hi, \"Ann\"; see you at 8?\nBring the map.", 600000000, 1);
    sms.AddMessage(ann, "Ja, gerne — bis später!", 600000100, 0);
    const int64_t fang = sms.AddChat("+8613800138000", "SMS");
    sms.AddMessage(fang, "日本語のメッセージ, und Umlaute: äöü", 600000200, 0);
    sms.AddAttachment("~/Library/SMS/Attachments/ab/12/X/Zoë, \"beach\".jpeg", "image/jpeg");
    return sms;
}

fixture::CalendarFixture Calendar() {
    fixture::CalendarFixture calendar;
    const int64_t home = calendar.AddCalendar("Home");
    fixture::CalendarRow dinner;
    dinner.summary = "Dinner, \"late\"; bring wine\nand cheese";
    dinner.location = "Café Zoë, Köln";
    dinner.description = "日本語のメモ";
    dinner.url = "https://example.org/a?b=c;d";
    dinner.startDate = 600000000.0;
    dinner.endDate = 600007200.0;
    dinner.startTz = "Europe/Berlin";
    calendar.AddItem(home, dinner);
    fixture::CalendarRow holiday;
    holiday.summary = "Holiday";
    holiday.startDate = 599616000.0;
    holiday.endDate = 599788800.0;
    holiday.allDay = 1;
    calendar.AddItem(home, holiday);
    const int64_t reminders = calendar.AddCalendar("Reminders");
    fixture::CalendarRow rent;
    rent.summary = "Pay rent, \"soon\"";
    rent.description = "Two lines\nhere";
    rent.status = 1;
    calendar.AddItem(reminders, rent);
    fixture::CalendarRow call;
    call.summary = "Call Fang";
    calendar.AddItem(reminders, call);
    return calendar;
}

template <typename Database>
bool AddDatabase(BackupBuilder& backup, const std::string& scratch, const char* domain,
                 const char* path, const Database& database) {
    std::string name = path;
    for (char& c : name) c = c == '/' ? '_' : c;
    const std::string file = scratch + "/" + name;
    if (!database.Write(file)) return false;
    backup.AddFileFromDisk(domain, path, file);
    return true;
}

}  // namespace

bool CliFixtureBackup::Write(const std::string& folder, fixture::ManifestKind kind,
                             const std::string& deviceName, bool encrypted) {
    BackupBuilder backup(folder, kind);
    backup.SetInfoPlist(
        fixture::PlistDict()
            .SetString("Device Name", deviceName)
            .SetString("Product Type", "iPhone12,1")
            .SetString("Product Version", "16.7.2")
            .SetDate("Last Backup Date", fixture::Seconds2001(2024, 3, 9, 18, 5, 0)));
    backup.SetManifestPlist(fixture::PlistDict().SetBool("IsEncrypted", encrypted));
    const std::string scratch = folder + ".databases";
    if (!fixture::MakeDirs(scratch)) return false;

    fixture::CallHistoryStoreFixture calls;
    calls.Add(
        fixture::StoreCall().Address("+4915123456789").Date(600000000).Originated(1).Duration(65));
    calls.Add(fixture::StoreCall().Address("+8613800138000").Date(600000300).Duration(5));
    fixture::NotesFixture notes;
    notes.AddNote(600000000.0, 600000500.0, "Shopping, \"today\"",
                  "Milk; eggs\nBread, rye\n日本語のメモ");
    notes.AddNote(std::nullopt, 600000600.0, "Empty date", "x");
    fixture::PhotosFixture photos(fixture::PhotosFixture::Schema::GenericAsset);
    photos.AddAsset("DCIM/100APPLE", "IMG_0001.JPG");
    photos.AddAsset("DCIM/101APPLE", "IMG_0001.JPG");
    photos.AddAsset("PhotoData/Sync/100SYNCD", "IMG_2001.JPG");
    fixture::BookmarksFixture bookmarks;
    bookmarks.AddBookmark("Köln, \"Dom\"", "https://example.de/dom?a=1,2", 600000000.0);
    fixture::RecordingsFixture memos;
    memos.AddRecording(600000000.0, 7.4, "/var/mobile/Media/Recordings/20241103 184512.m4a",
                       "Melody, \"idea\"");

    const bool databases =
        AddDatabase(backup, scratch, "HomeDomain", "Library/AddressBook/AddressBook.sqlitedb",
                    People()) &&
        AddDatabase(backup, scratch, "HomeDomain", "Library/CallHistoryDB/CallHistory.storedata",
                    calls) &&
        AddDatabase(backup, scratch, "HomeDomain", "Library/SMS/sms.db", Conversations()) &&
        AddDatabase(backup, scratch, "HomeDomain", "Library/Notes/notes.sqlite", notes) &&
        AddDatabase(backup, scratch, "HomeDomain", "Library/Calendar/Calendar.sqlitedb",
                    Calendar()) &&
        AddDatabase(backup, scratch, "CameraRollDomain", "Media/PhotoData/Photos.sqlite", photos) &&
        AddDatabase(backup, scratch, "HomeDomain", "Library/Safari/Bookmarks.db", bookmarks) &&
        AddDatabase(backup, scratch, "MediaDomain", "Media/Recordings/Recordings.db", memos);
    if (!databases) return false;
    for (const MediaFile& file : kMedia)
        backup.AddFile(file.domain, file.path, Bytes(file.fill, 3000));
    return backup.Write();
}
