/*
 * The content of the modern demo phone. Phone numbers use ranges reserved for fiction or
 * examples; web addresses are public sites.
 */
#include "demo_modern_phone.h"

#include <cstdint>
#include <string>

#include "demo_media.h"
#include "demo_parts.h"
#include "fixture/address_book_fixture.h"
#include "fixture/backup_builder.h"
#include "fixture/calendar_fixture.h"
#include "fixture/call_history_fixture.h"
#include "fixture/notes_fixture.h"
#include "fixture/photos_fixture.h"
#include "fixture/recordings_fixture.h"
#include "fixture/reminders_fixture.h"
#include "fixture/safari_fixture.h"
#include "fixture/sms_fixture.h"

namespace {

using fixture::BackupBuilder;
using Scene = DemoMedia::Scene;
using Format = DemoMedia::Format;
const auto At = DemoParts::At;
const auto Nanos = DemoParts::Nanos;

const char kFolder[] = "00008120-000A3D5C1E38C01E";
const char kMobile[] = "_$!<Mobile>!$_";
// The phone's SQLite leaves a deleted row's bytes in place; the build machine's may not.
const char kKeepDeletedBytes[] = "PRAGMA secure_delete = OFF;\n";
const char kVoiceMemos[] = "AppDomainGroup-group.com.apple.VoiceMemos.shared";
const char kAttachmentFolder[] =
    "Library/SMS/Attachments/6e/14/9B2C4D6E-8F10-4A32-B547-C6D8E9F0A1B2";
// U+FFFC, where the device puts an attachment into the message text.
const std::string kAttachmentMark = "\xEF\xBF\xBC";

fixture::AddressBookFixture Contacts() {
    fixture::AddressBookFixture book;
    fixture::PersonDetails ines;
    ines.organization = "Atelier Sol";
    ines.creationDate = At(2023, 3, 2, 10, 0);
    book.AddPerson(1, "Inês", nullptr, "Carvalho", ines);
    book.AddValue(1, kMobile, "+351 912 345 678");
    fixture::PersonDetails jakob;
    jakob.jobTitle = "Kletterlehrer";
    jakob.creationDate = At(2022, 8, 19, 17, 30);
    book.AddPerson(2, "Jakob", nullptr, "Huber", jakob);
    book.AddValue(2, kMobile, "+43 664 1234567");
    fixture::PersonDetails yuki;
    yuki.creationDate = At(2024, 1, 7, 9, 12);
    book.AddPerson(3, "山本由紀", nullptr, nullptr, yuki);
    book.AddValue(3, kMobile, "+81 70 1234 5678");
    fixture::PersonDetails lea;
    lea.creationDate = At(2021, 11, 2, 20, 0);
    book.AddPerson(4, "Léa", nullptr, "Moreau", lea);
    book.AddValue(4, kMobile, "+33 7 12 34 56 78");
    // Deleted on the phone; the address book's free space still holds them.
    fixture::PersonDetails tomas;
    tomas.organization = "Fahrradkurier Nord";
    tomas.creationDate = At(2023, 10, 4, 16, 45);
    book.AddPerson(5, "Tomás", nullptr, "Ferreira", tomas);
    book.AddValue(5, kMobile, "+351 935 551 020");
    book.AddSql(
        std::string(kKeepDeletedBytes) +
        "DELETE FROM ABMultiValue WHERE record_id = 5; DELETE FROM ABPerson WHERE ROWID = 5;");
    return book;
}

fixture::CallHistoryStoreFixture Calls() {
    fixture::CallHistoryStoreFixture store;
    struct Row {
        const char* address;
        int day, hour, minute, originated, seconds;
        const char* country;
    };
    const Row rows[] = {{"+351912345678", 3, 9, 15, 1, 420, "pt"},
                        {"+436641234567", 4, 18, 2, 0, 65, "at"},
                        {"+817012345678", 6, 7, 40, 1, 1230, "jp"},
                        {"+33712345678", 8, 21, 5, 0, 0, "fr"}};
    for (const Row& row : rows) {
        store.Add(fixture::StoreCall()
                      .Address(row.address)
                      .Date(At(2024, 6, row.day, row.hour, row.minute))
                      .Originated(row.originated)
                      .Duration(row.seconds + 0.4)
                      .Country(row.country)
                      .Provider("com.apple.Telephony"));
    }
    // Two calls deleted from the list on the phone.
    store.Add(fixture::StoreCall()
                  .Address("+351935551020")
                  .Date(At(2024, 6, 7, 22, 48))
                  .Originated(0)
                  .Duration(183.2)
                  .Country("pt")
                  .Provider("com.apple.Telephony"));
    store.Add(fixture::StoreCall()
                  .Address("+4915155501234")
                  .Date(At(2024, 6, 9, 8, 3))
                  .Originated(1)
                  .Duration(47.9)
                  .Country("de")
                  .Provider("com.apple.Telephony"));
    store.AddSql(std::string(kKeepDeletedBytes) + "DELETE FROM ZCALLRECORD WHERE Z_PK IN (5, 6);");
    return store;
}

// Every text only in attributedBody, as the device writes it; the attachment's message
// carries the placeholder in front of its words.
fixture::SmsFixture Messages() {
    fixture::SmsFixture sms(fixture::SmsFixture::Columns::Edits);
    struct Line {
        int day, hour, minute;
        bool mine;
        std::string text;
    };
    auto chat = [&sms](const char* who, const std::vector<Line>& lines) {
        const int64_t handle = sms.AddChat(who, "iMessage");
        for (const Line& line : lines) {
            sms.AddBodyMessage(handle, nullptr, fixture::TypedStreamBody(line.text),
                               Nanos(2024, 6, line.day, line.hour, line.minute), line.mine);
        }
        return handle;
    };
    const int64_t ines =
        chat("+351912345678", {{2, 19, 0, false, "Olá! Já tens bilhetes para o festival?"},
                               {2, 19, 4, true, "Sim, dois! Vamos no sábado de manhã 🚆"}});
    sms.AddBodyMessage(ines, nullptr,
                       fixture::TypedStreamBody(kAttachmentMark + "Olha onde estamos!"),
                       Nanos(2024, 6, 8, 16, 30), 0);
    sms.AddAttachment((std::string("~/") + kAttachmentFolder + "/IMG_7001.jpeg").c_str(),
                      "image/jpeg");
    chat("+436641234567",
         {{5, 7, 30, false,
           "Servus! Das Wetter am Wochenende schaut gut aus. Wollen wir die lange Route am "
           "Dachstein gehen? Ich nehme das Seil und die Expressen mit, du den Proviant und "
           "die Stirnlampen, falls es später wird als geplant."},
          {5, 7, 45, true, "Passt! Treffpunkt 6 Uhr am Parkplatz 🧗"}});
    const int64_t jakob = sms.LastMessage();
    chat("+817012345678", {{6, 12, 0, false, "来月の京都旅行、楽しみですね！"},
                           {6, 12, 10, true, "はい！お寺をたくさん回りましょう。"},
                           {6, 12, 30, true, "新幹線の切符、もう予約した？"}});
    // Deleted on the phone: one message in Recently Deleted, one for good (its bytes stay).
    sms.RecentlyDelete(jakob, Nanos(2024, 6, 6, 9, 0));
    sms.AddSql("PRAGMA secure_delete = OFF;\nDELETE FROM chat_message_join WHERE message_id = " +
               std::to_string(sms.LastMessage()) +
               ";\nDELETE FROM message WHERE ROWID = " + std::to_string(sms.LastMessage()) + ";");
    return sms;
}

// Created dates only in ZCREATIONDATE3, as iOS 15 and later store them; one note locked.
fixture::NoteStoreFixture Notes() {
    fixture::NoteStoreFixture store(fixture::NoteStoreFixture::Generation::Ios15);
    store.AddObject("Notes", At(2024, 1, 1, 0, 0));
    auto add = [&store](double created, double modified, const char* title, const char* text) {
        store.AddModernNote(std::nullopt, std::nullopt, created, modified, title,
                            fixture::Gzip(fixture::NoteDocument(text)), false);
    };
    add(At(2024, 6, 1, 8, 0), At(2024, 6, 9, 21, 0), "Festival",
        "Festival\nBilhetes ✔\nProtetor solar\nPowerbank\nComboio 08:12 Santa Apolónia");
    add(At(2024, 5, 20, 19, 30), At(2024, 5, 21, 7, 0), "Tourenplan Dachstein",
        "Tourenplan Dachstein\nZustieg 1:30 h\nKletterei 4-5, 9 Seillängen\nAbstieg über "
        "den Klettersteig");
    store.AddModernNote(std::nullopt, std::nullopt, At(2024, 4, 2, 22, 10), At(2024, 6, 3, 23, 0),
                        "Passwörter", "\x5a\x83\x11\x9c encrypted by the device", true);
    // In Recently Deleted, and one deleted for good whose bytes remain.
    add(At(2024, 5, 2, 18, 0), At(2024, 6, 4, 12, 0), "Geschenkideen",
        "Geschenkideen\nKletterbuch für Jakob\nTee aus Kyoto");
    store.DeleteLastNote(fixture::NoteStoreFixture::Deletion::RecentlyDeletedFolder);
    add(At(2024, 3, 10, 9, 0), At(2024, 3, 11, 9, 30), "Wohnungssuche",
        "Wohnungssuche\nBesichtigung Mi 18 Uhr\nKaution 3 Monatsmieten");
    store.AddSql(std::string(kKeepDeletedBytes) +
                 "DELETE FROM ZICNOTEDATA WHERE ZNOTE = (SELECT max(Z_PK) FROM "
                 "ZICCLOUDSYNCINGOBJECT);\nDELETE FROM ZICCLOUDSYNCINGOBJECT WHERE Z_PK = "
                 "(SELECT max(Z_PK) FROM ZICCLOUDSYNCINGOBJECT);");
    return store;
}

bool AddSafari(DemoParts::Scratch& scratch, BackupBuilder& backup) {
    fixture::SafariHistoryDbFixture history;
    history.AddVisit(history.AddItem("https://www.cp.pt/", 2), "CP - Comboios de Portugal",
                     At(2024, 6, 2, 18, 40));
    history.AddVisit(history.AddItem("https://www.bergfex.at/", 1), "bergfex: Wetter",
                     At(2024, 6, 5, 6, 55));
    history.AddVisit(history.AddItem("https://ja.wikipedia.org/wiki/京都市", 1),
                     "京都市 - Wikipedia", At(2024, 6, 6, 12, 20));
    fixture::BookmarksFixture bookmarks;
    bookmarks.AddBookmark("OpenStreetMap", "https://www.openstreetmap.org/", At(2023, 9, 1, 10, 0));
    // Synced bookmarks often carry no date.
    bookmarks.AddBookmark("Wikipedia", "https://www.wikipedia.org/", std::nullopt);
    return scratch.Add(backup, "HomeDomain", "Library/Safari/History.db", history) &&
           scratch.Add(backup, "HomeDomain", "Library/Safari/Bookmarks.db", bookmarks);
}

fixture::CalendarFixture Calendar() {
    fixture::CalendarFixture calendar;
    const int64_t home = calendar.AddCalendar("Home");
    fixture::CalendarRow festival;
    festival.summary = "Festival em Lisboa";
    festival.location = "Passeio Marítimo de Algés";
    festival.startDate = At(2024, 6, 15, 0, 0);
    festival.endDate = At(2024, 6, 16, 23, 59) + 59;
    festival.startTz = "_float";
    festival.allDay = 1;
    calendar.AddItem(home, festival);
    fixture::CalendarRow climb;
    climb.summary = "Klettern am Dachstein";
    climb.location = "Parkplatz Hunerkogel";
    climb.startDate = At(2024, 6, 22, 4, 0);
    climb.endDate = At(2024, 6, 22, 16, 0);
    climb.startTz = "Europe/Vienna";
    calendar.AddItem(home, climb);
    return calendar;
}

fixture::RemindersFixture Reminders() {
    fixture::RemindersFixture store(fixture::RemindersFixture::Generation::Later);
    fixture::ReminderRow tickets;
    tickets.title = "Bilhetes imprimir";
    tickets.dueDate = At(2024, 6, 14, 0, 0);
    tickets.allDay = true;
    tickets.completed = true;
    tickets.completionDate = At(2024, 6, 13, 20, 15);
    store.AddReminder(tickets);
    fixture::ReminderRow rope;
    rope.title = "Seil prüfen";
    rope.notes = "Mantel an den Enden ansehen";
    rope.dueDate = At(2024, 6, 20, 17, 0);
    rope.timeZone = "Europe/Vienna";
    store.AddReminder(rope);
    fixture::ReminderRow guide;
    guide.title = "京都のガイドブックを買う";
    store.AddReminder(guide);
    fixture::ReminderRow gone;
    gone.title = "Deleted on the phone";
    gone.markedForDeletion = true;
    store.AddReminder(gone);
    return store;
}

bool AddMedia(DemoParts::Scratch& scratch, BackupBuilder& backup) {
    fixture::RecordingsFixture memos(fixture::RecordingsFixture::Store::CloudTitled);
    memos.AddRecording(At(2024, 6, 9, 20, 5), 6.2, "20240609 200512.wav", "Lisboa");
    memos.SetTitle("Fado na rua");
    memos.AddRecording(At(2024, 6, 21, 18, 30), 8.5, "20240621 183004.wav", "Wien");
    memos.SetTitle("Routenbesprechung");
    memos.AddRecording(At(2024, 6, 12, 7, 45), 4.1, "20240612 074500.wav", "Probe");
    memos.SetTitle("Mikrofontest");
    memos.EvictLast(At(2024, 7, 14, 9, 0));
    backup.AddFile(kVoiceMemos, "Recordings/20240612 074500.wav", DemoMedia::VoiceMemo(4.1, false));
    backup.AddFile(kVoiceMemos, "Recordings/20240609 200512.wav", DemoMedia::VoiceMemo(6.2, true));
    backup.AddFile(kVoiceMemos, "Recordings/20240621 183004.wav", DemoMedia::VoiceMemo(8.5, false));

    const DemoParts::LibraryPicture pictures[] = {
        {"DCIM/100APPLE", "IMG_7002.JPG", Scene::Beach, 1600, 1200, Format::Jpeg},
        {"DCIM/100APPLE", "IMG_7003.JPG", Scene::Mountains, 1200, 1600, Format::Jpeg},
        {"DCIM/100APPLE", "IMG_7004.PNG", Scene::Screenshot, 1179, 2556, Format::Png},
        {"PhotoData/CPLAssets/group1", "IMG_6001.JPG", Scene::CityNight, 1600, 1200, Format::Jpeg},
    };
    fixture::PhotosFixture photos(fixture::PhotosFixture::Schema::Asset);
    // Deleted on the phone: in the Recently Deleted album, its file still in the backup.
    photos.AddTrashedAsset("DCIM/100APPLE", "IMG_7005.JPG", At(2024, 6, 20, 10, 12));
    return DemoParts::AddLibrary(backup, pictures, photos) &&
           DemoParts::AddPicture(backup, "CameraRollDomain", "Media/DCIM/100APPLE/IMG_7005.JPG",
                                 Scene::Sunset, 1200, 1600, Format::Jpeg) &&
           DemoParts::AddPicture(backup, "MediaDomain",
                                 std::string(kAttachmentFolder) + "/IMG_7001.jpeg", Scene::Sunset,
                                 1600, 1200, Format::Jpeg) &&
           scratch.Add(backup, kVoiceMemos, "Recordings/CloudRecordings.db", memos) &&
           scratch.Add(backup, "CameraRollDomain", "Media/PhotoData/Photos.sqlite", photos);
}

}  // namespace

const char* DemoModernPhone::FolderName() {
    return kFolder;
}

bool DemoModernPhone::Write(const std::string& folder) {
    const char name[] = "Noah's iPhone";
    const char serial[] = "HQ7RK2M9LX";
    const int64_t date = fixture::Seconds2001(2024, 6, 23, 21, 17, 40);
    BackupBuilder backup(folder, fixture::ManifestKind::Db);
    backup.SetInfoPlist(DemoParts::Identity(name, "iPhone 15", "iPhone15,4", "17.5.1", "21F90",
                                            serial, kFolder, date));
    backup.SetManifestPlist(
        DemoParts::ManifestPlist(name, "iPhone15,4", "17.5.1", serial, kFolder, date),
        fixture::PlistFormat::Binary);
    DemoParts::Scratch scratch;
    const bool ok =
        scratch.Add(backup, "HomeDomain", "Library/AddressBook/AddressBook.sqlitedb", Contacts()) &&
        scratch.Add(backup, "HomeDomain", "Library/CallHistoryDB/CallHistory.storedata", Calls()) &&
        scratch.Add(backup, "HomeDomain", "Library/SMS/sms.db", Messages()) &&
        scratch.Add(backup, "AppDomainGroup-group.com.apple.notes", "NoteStore.sqlite", Notes()) &&
        AddSafari(scratch, backup) &&
        scratch.Add(backup, "HomeDomain", "Library/Calendar/Calendar.sqlitedb", Calendar()) &&
        scratch.Add(
            backup, "HomeDomain",
            fixture::RemindersFixture::StorePath("9E1D7C3A-52B4-4F06-A8D1-3C5E7B9F0A24").c_str(),
            Reminders()) &&
        AddMedia(scratch, backup);
    return ok && backup.Write();
}
