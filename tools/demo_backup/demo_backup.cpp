/*
 * The content of the two older demo backups (the third is DemoModernPhone's). Everything
 * a screen shows comes from here: people and their numbers, who called whom, what was
 * written, noted, visited, planned and photographed. Phone numbers use ranges reserved for fiction
 * or examples; web addresses are public sites. Device databases are built with the fixture builders
 * into a scratch folder and added to the backup by path; pictures and recordings are made by
 * DemoMedia.
 */
#include "demo_backup.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "demo_media.h"
#include "demo_modern_phone.h"
#include "demo_parts.h"
#include "fixture/address_book_fixture.h"
#include "fixture/backup_builder.h"
#include "fixture/calendar_fixture.h"
#include "fixture/call_history_fixture.h"
#include "fixture/notes_fixture.h"
#include "fixture/photos_fixture.h"
#include "fixture/recordings_fixture.h"
#include "fixture/safari_fixture.h"
#include "fixture/sms_fixture.h"

namespace {

using fixture::BackupBuilder;
using fixture::PlistDict;
using fixture::Seconds2001;
using Scene = DemoMedia::Scene;
using Format = DemoMedia::Format;

const char kNewerFolder[] = "00008110-001A2C3E0E91801E";
const char kOlderFolder[] = "5a1c0b9e7d3f4a2b8c6e0f1a2b3c4d5e6f708192";

const char kMobile[] = "_$!<Mobile>!$_";
const char kHome[] = "_$!<Home>!$_";
const char kWork[] = "_$!<Work>!$_";

using Scratch = DemoParts::Scratch;
const auto At = DemoParts::At;
const auto Nanos = DemoParts::Nanos;
const auto Identity = DemoParts::Identity;
const auto ManifestPlist = DemoParts::ManifestPlist;
const auto AddPicture = DemoParts::AddPicture;
const auto Exists = DemoParts::Exists;

// ---- The newer backup: a recent phone, Manifest.db, newest database generations. ----

fixture::AddressBookFixture NewerContacts() {
    fixture::AddressBookFixture book;
    fixture::PersonDetails lukas;
    lukas.organization = "Schneider & Söhne Architekten";
    lukas.jobTitle = "Architekt";
    lukas.birthday = "1988-04-17";
    lukas.creationDate = At(2019, 6, 2, 14, 20);
    book.AddPerson(1, "Lukas", nullptr, "Schneider", lukas);
    book.AddValue(1, kMobile, "+49 1512 3456789");
    book.AddValue(1, kWork, "lukas.schneider@example.de");

    fixture::PersonDetails camille;
    camille.note = "Rencontrée à Lyon — adore le jazz.";
    camille.creationDate = At(2020, 2, 11, 9, 5);
    book.AddPerson(2, "Camille", nullptr, "Dubois", camille);
    book.AddValue(2, kMobile, "+33 6 12 34 56 78");
    book.AddValue(2, kHome, "camille.dubois@example.fr");

    fixture::PersonDetails fang;
    fang.organization = "上海设计工作室";
    fang.jobTitle = "设计师";
    fang.creationDate = At(2021, 9, 30, 12, 0);
    book.AddPerson(3, "王芳", nullptr, nullptr, fang);
    book.AddValue(3, kMobile, "+86 138 0013 8000");

    fixture::PersonDetails misaki;
    misaki.nickname = "みさき";
    misaki.birthday = "1995-11-03";
    misaki.creationDate = At(2022, 4, 8, 18, 45);
    book.AddPerson(4, "佐藤美咲", nullptr, nullptr, misaki);
    book.AddValue(4, kMobile, "+81 90 1234 5678");

    fixture::PersonDetails giulia;
    giulia.organization = "Trattoria da Giulia";
    giulia.creationDate = At(2018, 7, 21, 20, 10);
    book.AddPerson(5, "Giulia", nullptr, "Rossi", giulia);
    book.AddValue(5, kMobile, "+39 347 123 4567");
    const int64_t giuliaHome = book.AddValue(5, kHome, nullptr);
    book.AddEntry(giuliaHome, "Street", "Via dei Coronari 12");
    book.AddEntry(giuliaHome, "City", "Roma");
    book.AddEntry(giuliaHome, "ZIP", "00186");

    fixture::PersonDetails sam;
    sam.organization = "Northwind Outfitters";
    sam.department = "Sales";
    sam.jobTitle = "Account Manager";
    sam.creationDate = At(2017, 3, 14, 10, 30);
    book.AddPerson(6, "Sam", "J.", "Carter", sam);
    book.AddValue(6, kMobile, "+1 415-555-0142");
    book.AddValue(6, kWork, "+1 415-555-0199");
    book.AddValue(6, kWork, "sam.carter@example.com");

    fixture::PersonDetails mama;
    mama.nickname = "Mama";
    mama.birthday = "1961-02-09";
    mama.creationDate = At(2016, 12, 24, 16, 0);
    book.AddPerson(7, "Sabine", nullptr, "Becker", mama);
    book.AddValue(7, kMobile, "+49 1523 9876543");
    book.AddValue(7, kHome, "+49 30 90182736");

    fixture::PersonDetails emily;
    emily.organization = "Riverside Dental Practice";
    emily.jobTitle = "Dentist";
    emily.creationDate = At(2023, 1, 5, 8, 15);
    book.AddPerson(8, "Emily", nullptr, "Watson", emily);
    book.AddValue(8, kWork, "+44 20 7946 0958");

    fixture::PersonDetails kenji;
    kenji.organization = "東京電機株式会社";
    kenji.creationDate = At(2022, 10, 1, 11, 11);
    book.AddPerson(9, "田中", nullptr, "健二", kenji);
    book.AddValue(9, kMobile, "+81 80 9876 5432");

    fixture::PersonDetails marco;
    marco.organization = "Pizzeria Da Marco";
    marco.creationDate = At(2021, 5, 15, 19, 30);
    book.AddPerson(10, nullptr, nullptr, nullptr, marco);
    book.AddValue(10, "Bestellung", "+49 30 12345678");

    fixture::PersonDetails olivia;
    olivia.creationDate = At(2024, 3, 3, 13, 13);
    book.AddPerson(11, "Olivia", nullptr, "Martin", olivia);
    book.AddValue(11, kMobile, "+44 7700 900123");
    book.AddValue(11, "iCloud", "olivia.martin@example.co.uk");
    return book;
}

fixture::CallHistoryStoreFixture NewerCalls() {
    struct Row {
        const char* address;
        int day, hour, minute, originated, seconds;
        const char* country;
        const char* location;
    };
    const Row rows[] = {
        {"+4915123456789", 2, 8, 12, 1, 312, "de", "Berlin"},
        {"+33612345678", 3, 19, 40, 0, 1460, "fr", "France"},
        {"+4915239876543", 5, 18, 5, 0, 2210, "de", "Deutschland"},
        {"+14155550142", 6, 16, 30, 1, 95, "us", "California"},
        {"+442079460958", 8, 9, 2, 1, 140, "gb", "London"},
        {"+4930123456789", 9, 12, 44, 0, 0, "de", "Berlin"},
        {"+4930123456789", 9, 12, 47, 0, 58, "de", "Berlin"},
        {"+8613800138000", 11, 7, 55, 0, 620, "cn", "China"},
        {"+819012345678", 12, 13, 20, 1, 905, "jp", "Japan"},
        {"+393471234567", 14, 21, 3, 1, 1788, "it", "Italia"},
        {"+4915239876543", 16, 10, 10, 1, 3605, "de", "Deutschland"},
        {"+447700900123", 17, 17, 25, 0, 47, "gb", "United Kingdom"},
        {"+4930123456789", 19, 19, 15, 1, 66, "de", "Berlin"},
        {"+4915123456789", 20, 22, 48, 0, 0, "de", "Berlin"},
        {"+818098765432", 22, 2, 30, 0, 415, "jp", "Japan"},
        {"+14155550199", 23, 17, 0, 1, 1322, "us", "California"},
        {"+4917612345678", 25, 11, 11, 0, 0, "de", "Deutschland"},
        {"+33612345678", 27, 20, 20, 1, 2604, "fr", "France"},
    };
    fixture::CallHistoryStoreFixture store;
    for (const Row& row : rows) {
        store.Add(fixture::StoreCall()
                      .Address(row.address)
                      .Date(At(2024, 10, row.day, row.hour, row.minute) + 0.318)
                      .Originated(row.originated)
                      .Duration(row.seconds + 0.6)
                      .Country(row.country)
                      .Provider("com.apple.Telephony")
                      .Location(row.location));
    }
    return store;
}

// A named group of three and one named by its members, with what people do in groups:
// tapbacks of every kind (one taken back), an edit, an unsent message, a reply and messages
// with pictures and a film.
void AddGroupChats(fixture::SmsFixture& sms) {
    const char lukas[] = "+4915123456789";
    const char camille[] = "+33612345678";
    const char sam[] = "+14155550142";
    const auto at = [](int hour, int minute) { return Nanos(2024, 11, 15, hour, minute); };
    const int64_t garden =
        sms.AddGroupChat("chat718204937561", "Gartenhaus 🏡", {lukas, camille, sam});
    const int64_t plan =
        sms.AddGroupMessage(garden, lukas, "Samstag bauen wir das Dach. Wer ist dabei?", at(10, 0));
    sms.AddReaction(plan, 2000, camille, at(10, 1));
    sms.AddReaction(plan, 2001, nullptr, at(10, 2));
    sms.AddReaction(plan, 2004, sam, at(10, 3));
    const int64_t early = sms.AddGroupMessage(garden, nullptr, "Ich bin ab 9 Uhr da.", at(10, 5));
    sms.SetEdited(early, at(10, 7), {{"Ich bin ab 10 Uhr da.", at(10, 5)}});
    sms.AddReaction(early, 2003, lukas, at(10, 8));
    sms.AddReaction(early, 2002, sam, at(10, 9));
    sms.AddReaction(early, 3002, sam, at(10, 10));
    sms.AddReaction(early, 2005, camille, at(10, 11));
    const int64_t oops =
        sms.AddGroupMessage(garden, camille, "Oups, mauvaise conversation", at(10, 12));
    sms.SetUnsent(oops, at(10, 13));
    const int64_t ladder =
        sms.AddGroupMessage(garden, sam, "Count me in, I'll bring the ladder.", at(10, 20));
    sms.SetReplyTo(ladder, plan);
    sms.AddGroupMessage(garden, lukas, "So sieht es gerade aus:", at(11, 0));
    sms.AddAttachment(
        "~/Library/SMS/Attachments/5e/21/C1D2E3F4-A5B6-4C7D-8E9F-0A1B2C3D4E5F/IMG_5120.HEIC",
        "image/heic");
    sms.AddAttachment(
        "~/Library/SMS/Attachments/5e/22/D2E3F4A5-B6C7-4D8E-9F0A-1B2C3D4E5F60/IMG_5121.JPG",
        "image/jpeg");
    sms.AddReaction(sms.LastMessage(), 2006, camille, at(11, 2), "🔨");
    sms.AddGroupMessage(garden, sam, "And a short film of the roof:", at(11, 10));
    sms.AddAttachment(
        "~/Library/SMS/Attachments/5e/24/F4A5B6C7-D8E9-4F0A-1B2C-3D4E5F607182/IMG_5122.MOV",
        "video/quicktime");

    const int64_t dinner = sms.AddGroupChat("chat530991827364", nullptr,
                                            {"+393471234567", "+447700900123", "+819012345678"});
    sms.AddGroupMessage(dinner, "+393471234567", "Chi porta il vino per venerdì?", at(18, 0));
    sms.AddGroupMessage(dinner, nullptr, "Io! Rosso o bianco?", at(18, 3));
    sms.AddGroupMessage(dinner, "+447700900123", "Red, please. I'll bring dessert 🍰", at(18, 5));
    sms.AddGroupMessage(dinner, "+819012345678", "私はパンを持っていきます。", at(18, 9));
}

fixture::SmsFixture NewerMessages() {
    fixture::SmsFixture sms(fixture::SmsFixture::Columns::Edits);
    struct Line {
        int day, hour, minute;
        bool mine;
        const char* text;
    };
    auto chat = [&sms](const char* who, const char* service, const char* country,
                       std::vector<Line> lines) {
        const int64_t handle = sms.AddChat(who, service);
        for (const Line& line : lines) {
            sms.AddMessage(handle, line.text, Nanos(2024, 11, line.day, line.hour, line.minute),
                           line.mine ? 1 : 0, service, country);
        }
        return handle;
    };
    chat("+4915123456789", "iMessage", "de",
         {{1, 9, 2, false,
           "Hast du heute Abend Zeit? Wir wollten doch die Pläne für das Gartenhaus durchgehen."},
          {1, 9, 10, true, "Klar, ab 19 Uhr bin ich zu Hause. Bring die Skizzen mit!"},
          {1, 19, 45, false, "Bin in 5 Minuten da 🚲"},
          {2, 8, 30, true,
           "Danke für gestern! Die Idee mit dem großen Fenster nach Süden gefällt mir sehr."}});
    chat("+33612345678", "iMessage", "fr",
         {{3, 18, 0, false, "Coucou ! Tu viens toujours au concert vendredi ?"},
          {3, 18, 4, true, "Oui, évidemment ! On se retrouve devant la salle vers 20h ?"},
          {3, 18, 5, false, "Parfait. J'apporte les billets 🎷"}});
    const int64_t fang = chat("+8613800138000", "iMessage", "cn",
                              {{4, 7, 55, false, "早上好！照片收到了吗？"},
                               {4, 8, 1, true, "收到了，拍得真漂亮！那是在海边吗？"}});
    sms.AddAttachment(
        "~/Library/SMS/Attachments/4a/10/6F1E0C2B-93A4-4B7D-8E51-0D2C3B4A5F61/IMG_4711.jpeg",
        "image/jpeg");
    sms.AddMessage(fang, "是的，上周末在青岛拍的。", Nanos(2024, 11, 4, 8, 6), 0, "iMessage", "cn");
    chat("+819012345678", "iMessage", "jp",
         {{6, 12, 15, true, "来週の金曜日、一緒にランチはどうですか？"},
          {6, 12, 40, false, "いいですね！駅前の新しいお店に行ってみたいです。"},
          {6, 12, 41, false, "12時半でいいですか？"},
          {6, 12, 50, true, "はい、楽しみにしています 😊"}});
    chat("+393471234567", "SMS", "it",
         {{8, 20, 0, false, "Ciao! Stasera abbiamo le lasagne fatte in casa, passi?"},
          {8, 20, 12, true, "Arrivo alle nove. Tienimi un tavolo vicino alla finestra!"}});
    sms.AddAttachment(
        "~/Library/SMS/Attachments/b2/07/A7C3D1E9-5F20-4C8B-9A61-3E4D5C6B7A80/IMG_0233.jpeg",
        "image/jpeg");
    chat("+14155550142", "SMS", "us",
         {{10, 16, 20, false, "Quick reminder: the quarterly review moved to Thursday 3 pm."},
          {10, 16, 25, true,
           "Thanks for the heads-up. I'll bring the updated numbers and the draft proposal. "
           "By the way, could you also send me the notes from last week's call with the "
           "suppliers? I want to make sure we cover the delivery schedule, the revised "
           "pricing and the new packaging requirements before we meet, so that nobody is "
           "surprised on the day and we can make a decision in one go."},
          {10, 16, 31, false, "Sure, sending them over now."}});
    sms.AddAttachment(
        "~/Library/SMS/Attachments/0c/12/D4E5F6A7-B8C9-4D0E-8F1A-2B3C4D5E6F70/IMG_0512.PNG",
        "image/png");
    chat("+4915239876543", "iMessage", "de",
         {{12, 18, 30, false,
           "Hallo Schatz, kommst du am Sonntag zum Kaffee? Ich backe Apfelkuchen."},
          {12, 18, 45, true, "Sehr gern, Mama! Ich bringe Sahne mit ❤️"}});
    chat("+447700900123", "SMS", "gb",
         {{14, 9, 0, false, "Your parcel is waiting at the corner shop, they close at 6."},
          {14, 9, 3, true, "Lovely, thank you Olivia!"}});
    AddGroupChats(sms);
    return sms;
}

fixture::NoteStoreFixture NewerNotes() {
    fixture::NoteStoreFixture store;
    store.AddObject("Notes", At(2024, 1, 1, 0, 0));
    struct Note {
        double created, modified;
        const char* title;
        const char* text;
    };
    const Note notes[] = {
        {At(2024, 11, 10, 18, 2), At(2024, 11, 12, 8, 40), "Einkaufsliste",
         "Einkaufsliste\nÄpfel (für den Kuchen)\nSahne\nHaferflocken\nKaffeebohnen\nBasilikum"},
        {At(2024, 10, 20, 21, 15), At(2024, 10, 28, 7, 5), "Packliste Lissabon",
         "Packliste Lissabon\nReisepass\nLadekabel & Adapter\nSonnenbrille\nBequeme Schuhe\n"
         "Bordkarte TP 573 (Fr 06:45)"},
        {At(2024, 9, 2, 19, 0), At(2024, 9, 2, 19, 30), "Tiramisù della nonna",
         "Tiramisù della nonna\n500 g di mascarpone\n4 uova\n100 g di zucchero\nSavoiardi\n"
         "Caffè forte, cacao amaro\nMontare i tuorli con lo zucchero, unire il mascarpone, "
         "poi gli albumi a neve. Alternare strati di savoiardi inzuppati e crema. "
         "Riposare in frigo per almeno sei ore."},
        {At(2024, 8, 15, 12, 30), At(2024, 11, 1, 22, 10), "読みたい本",
         "読みたい本\n村上春樹『街とその不確かな壁』\n『コンビニ人間』\n"
         "The Left Hand of Darkness"},
        {At(2024, 7, 1, 9, 0), At(2024, 7, 3, 9, 30), "Book club — November",
         "Book club — November\nHost: Camille\nBook: The Remains of the Day\n"
         "Bring: cheese, something sweet\nQuestion: is Stevens reliable as a narrator?"},
    };
    for (const Note& note : notes) {
        store.AddNote(note.created, note.modified, note.title,
                      fixture::Gzip(fixture::NoteDocument(note.text)));
    }
    return store;
}

bool AddNewerSafari(Scratch& scratch, BackupBuilder& backup) {
    fixture::SafariHistoryDbFixture history;
    struct Page {
        const char* url;
        const char* title;
        int day, hour, minute;
    };
    const Page pages[] = {
        {"https://en.wikipedia.org/wiki/Lisbon", "Lisbon - Wikipedia", 18, 21, 4},
        {"https://www.openstreetmap.org/#map=14/38.7139/-9.1394", "OpenStreetMap", 18, 21, 12},
        {"https://www.bahn.de/", "DB Fahrplan, Auskunft, Tickets", 21, 7, 30},
        {"https://www.lemonde.fr/", "Le Monde.fr - Actualités et Infos en France et dans le monde",
         22, 8, 2},
        {"https://www3.nhk.or.jp/news/", "NHKニュース", 23, 6, 50},
        {"https://www.bbc.co.uk/weather", "BBC Weather", 24, 7, 15},
        {"https://de.wikipedia.org/wiki/Apfelkuchen", "Apfelkuchen – Wikipedia", 24, 17, 40},
        {"https://en.wikipedia.org/wiki/Lisbon", "Lisbon - Wikipedia", 25, 19, 0},
    };
    int64_t lisbon = 0;
    for (const Page& page : pages) {
        int64_t item;
        if (std::string(page.url) == "https://en.wikipedia.org/wiki/Lisbon" && lisbon != 0) {
            item = lisbon;
        } else {
            item = history.AddItem(page.url, 1);
            if (lisbon == 0) lisbon = item;
        }
        history.AddVisit(item, page.title, At(2024, 11, page.day, page.hour, page.minute) + 0.25);
    }
    fixture::BookmarksFixture bookmarks;
    bookmarks.AddBookmark("Wikipedia", "https://www.wikipedia.org/", At(2023, 5, 1, 10, 0));
    bookmarks.AddBookmark("OpenStreetMap", "https://www.openstreetmap.org/", At(2023, 5, 1, 10, 1));
    bookmarks.AddBookmark("Tagesschau", "https://www.tagesschau.de/", At(2024, 2, 14, 8, 0));
    bookmarks.AddBookmark("Project Gutenberg", "https://www.gutenberg.org/",
                          At(2024, 6, 9, 22, 30));
    return scratch.Add(backup, "HomeDomain", "Library/Safari/History.db", history) &&
           scratch.Add(backup, "HomeDomain", "Library/Safari/Bookmarks.db", bookmarks);
}

fixture::CalendarFixture NewerCalendar() {
    fixture::CalendarFixture calendar;
    const int64_t home = calendar.AddCalendar("Home");
    const int64_t work = calendar.AddCalendar("Work");
    const int64_t birthdays = calendar.AddCalendar("Birthdays");
    const int64_t reminders = calendar.AddCalendar("Reminders");
    auto add = [&calendar](int64_t cal, const char* summary, const char* location,
                           const char* description, const char* url, double start, double end,
                           bool allDay, bool done) {
        fixture::CalendarRow row;
        row.summary = summary;
        row.location = location;
        row.description = description;
        row.url = url;
        row.startDate = start;
        row.endDate = end;
        row.startTz = "Europe/Berlin";
        row.allDay = allDay ? 1 : 0;
        row.status = done ? 2 : 0;
        calendar.AddItem(cal, row);
    };
    add(home, "Zahnarzt", "Praxis Dr. Wolff, Kastanienallee 5", "Kontrolle und Reinigung", nullptr,
        At(2024, 11, 19, 8, 30), At(2024, 11, 19, 9, 15), false, false);
    add(home, "Flug nach Lissabon (TP 573)", "Flughafen BER, Terminal 1", "Sitz 14A",
        "https://www.flytap.com/", At(2024, 11, 29, 5, 45), At(2024, 11, 29, 9, 30), false, false);
    add(home, "Jazzkonzert mit Camille", "Salle Pleyel", nullptr, nullptr, At(2024, 11, 22, 19, 0),
        At(2024, 11, 22, 22, 30), false, false);
    add(home, "Urlaub Portugal", "Lissabon", nullptr, nullptr, At(2024, 11, 29, 0, 0),
        At(2024, 12, 6, 0, 0), true, false);
    add(work, "Quarterly review", "Meeting room 3.14", "Bring the updated numbers",
        "https://meet.example.com/q4-review", At(2024, 11, 14, 14, 0), At(2024, 11, 14, 15, 30),
        false, false);
    add(work, "Team lunch", "Trattoria da Giulia", nullptr, nullptr, At(2024, 11, 15, 11, 30),
        At(2024, 11, 15, 13, 0), false, false);
    add(birthdays, "Mama's birthday", nullptr, nullptr, nullptr, At(2025, 2, 9, 0, 0),
        At(2025, 2, 10, 0, 0), true, false);
    add(birthdays, "Lukas Schneider's birthday", nullptr, nullptr, nullptr, At(2025, 4, 17, 0, 0),
        At(2025, 4, 18, 0, 0), true, false);
    add(reminders, "Pay the rent", nullptr, "Transfer before the 3rd", nullptr,
        At(2024, 11, 1, 9, 0), At(2024, 11, 1, 9, 0), false, true);
    add(reminders, "Buy cream for Sunday", "Supermarket", nullptr, nullptr, At(2024, 11, 16, 17, 0),
        At(2024, 11, 16, 17, 0), false, false);
    add(reminders, "Renew passport", "Bürgeramt Mitte", "Bring a biometric photo", nullptr,
        At(2024, 11, 25, 10, 0), At(2024, 11, 25, 10, 0), false, false);
    return calendar;
}

bool WriteNewerMedia(Scratch& scratch, BackupBuilder& backup) {
    fixture::RecordingsFixture memos;
    memos.AddRecording(At(2024, 11, 3, 18, 45) + 0.5, 7.4,
                       "/var/mobile/Media/Recordings/20241103 184512.wav", "Melody idea");
    memos.AddRecording(At(2024, 11, 14, 15, 32), 9.8,
                       "/var/mobile/Media/Recordings/20241114 153201.wav", "Review notes");
    backup.AddFile("MediaDomain", "Media/Recordings/20241103 184512.wav",
                   DemoMedia::VoiceMemo(7.4, true));
    backup.AddFile("MediaDomain", "Media/Recordings/20241114 153201.wav",
                   DemoMedia::VoiceMemo(9.8, false));

    const DemoParts::LibraryPicture pictures[] = {
        // Camera JPEGs in every orientation a phone writes, HEICs with and without their
        // thumbnail image, a screenshot and a film (no size). Three are drawn at full camera
        // size; the rest smaller, so the demo is written in seconds.
        {"DCIM/100APPLE", "IMG_0001.JPG", Scene::Sunset, 4032, 3024, Format::Jpeg, 1},
        {"DCIM/100APPLE", "IMG_0002.JPG", Scene::Mountains, 3024, 4032, Format::Jpeg, 6},
        {"DCIM/100APPLE", "IMG_0003.JPG", Scene::Meadow, 4032, 3024, Format::Jpeg, 3},
        {"DCIM/100APPLE", "IMG_0004.JPG", Scene::CityNight, 1200, 1600, Format::Jpeg, 8},
        {"DCIM/100APPLE", "IMG_0005.PNG", Scene::Screenshot, 1170, 2532, Format::Png, 1},
        {"DCIM/100APPLE", "IMG_0006.JPG", Scene::Beach, 1600, 1200, Format::Jpeg, 2},
        {"DCIM/100APPLE", "IMG_0007.JPG", Scene::ForestLake, 1600, 1200, Format::Jpeg, 4},
        {"DCIM/100APPLE", "IMG_0008.JPG", Scene::Sunset, 1200, 1600, Format::Jpeg, 5},
        {"DCIM/100APPLE", "IMG_0009.JPG", Scene::Mountains, 1200, 1600, Format::Jpeg, 7},
        {"DCIM/100APPLE", "IMG_0010.MOV", Scene::Beach, 0, 0, Format::Jpeg, 1},
        {"DCIM/101APPLE", "IMG_0101.HEIC", Scene::ForestLake, 1440, 1080, Format::Heic, 1},
        {"DCIM/101APPLE", "IMG_0102.HEIC", Scene::Meadow, 1080, 1440, Format::Heic, 6},
        {"DCIM/101APPLE", "IMG_0103.HEIC", Scene::CityNight, 960, 720, Format::HeicWithoutThumbnail,
         1},
        {"PhotoStreamsData/1734520934/100APPLE", "IMG_1001.JPG", Scene::Beach, 2048, 1536,
         Format::Jpeg, 1},
        {"PhotoStreamsData/1734520934/100APPLE", "IMG_1002.JPG", Scene::Mountains, 1536, 2048,
         Format::Jpeg, 1},
        {"PhotoData/Sync/100SYNCD", "IMG_2001.PNG", Scene::Meadow, 1024, 768, Format::Png, 1},
    };
    fixture::PhotosFixture photos(fixture::PhotosFixture::Schema::GenericAsset);
    if (!DemoParts::AddLibrary(backup, pictures, photos)) return false;
    const DemoParts::LibraryPicture attachments[] = {
        {"Library/SMS/Attachments/4a/10/6F1E0C2B-93A4-4B7D-8E51-0D2C3B4A5F61", "IMG_4711.jpeg",
         Scene::Beach, 1600, 1200, Format::Jpeg, 1},
        {"Library/SMS/Attachments/b2/07/A7C3D1E9-5F20-4C8B-9A61-3E4D5C6B7A80", "IMG_0233.jpeg",
         Scene::CityNight, 1200, 1600, Format::Jpeg, 6},
        {"Library/SMS/Attachments/0c/12/D4E5F6A7-B8C9-4D0E-8F1A-2B3C4D5E6F70", "IMG_0512.PNG",
         Scene::Screenshot, 750, 1334, Format::Png, 1},
        {"Library/SMS/Attachments/5e/21/C1D2E3F4-A5B6-4C7D-8E9F-0A1B2C3D4E5F", "IMG_5120.HEIC",
         Scene::Meadow, 1600, 1200, Format::Heic, 6},
        {"Library/SMS/Attachments/5e/22/D2E3F4A5-B6C7-4D8E-9F0A-1B2C3D4E5F60", "IMG_5121.JPG",
         Scene::ForestLake, 1600, 1200, Format::Jpeg, 1},
    };
    for (const DemoParts::LibraryPicture& p : attachments) {
        if (!AddPicture(backup, "MediaDomain", std::string(p.directory) + "/" + p.name, p.scene,
                        p.width, p.height, p.format, p.orientation)) {
            return false;
        }
    }
    backup.AddFile(
        "MediaDomain",
        "Library/SMS/Attachments/5e/24/F4A5B6C7-D8E9-4F0A-1B2C-3D4E5F607182/IMG_5122.MOV",
        DemoMedia::Film());
    return scratch.Add(backup, "MediaDomain", "Media/Recordings/Recordings.db", memos) &&
           scratch.Add(backup, "CameraRollDomain", "Media/PhotoData/Photos.sqlite", photos);
}

// ---- The older backup: a phone of 2019, Manifest.mbdb, older database generations. ----

fixture::AddressBookFixture OlderContacts() {
    fixture::AddressBookFixture book;
    fixture::PersonDetails details;
    details.creationDate = At(2015, 9, 1, 12, 0);
    book.AddPerson(1, "Anna", nullptr, "Weber", details);
    book.AddValue(1, kMobile, "+49 1701 2345678");
    book.AddValue(1, kHome, "anna.weber@example.de");
    details.creationDate = At(2016, 1, 20, 9, 30);
    details.organization = "Autohaus Krüger";
    details.department = "Werkstatt";
    book.AddPerson(2, "Thomas", nullptr, "Krüger", details);
    book.AddValue(2, kWork, "+49 89 1234567");
    details = fixture::PersonDetails();
    details.creationDate = At(2017, 6, 5, 18, 0);
    details.note = "Conocida en el curso de español";
    book.AddPerson(3, "Lucía", nullptr, "García", details);
    book.AddValue(3, kMobile, "+34 612 345 678");
    details.note = nullptr;
    details.creationDate = At(2018, 3, 8, 8, 8);
    details.nickname = "Дима";
    book.AddPerson(4, "Дмитрий", nullptr, "Иванов", details);
    book.AddValue(4, kMobile, "+7 912 345-67-89");
    details = fixture::PersonDetails();
    details.creationDate = At(2018, 11, 11, 11, 0);
    details.jobTitle = "Hausärztin";
    book.AddPerson(5, "Petra", nullptr, "Hoffmann", details);
    book.AddValue(5, kWork, "+49 30 5550123");
    details = fixture::PersonDetails();
    details.creationDate = At(2019, 2, 2, 20, 20);
    book.AddPerson(6, "Jonas", nullptr, "Becker", details);
    book.AddValue(6, "iPhone", "+49 1523 4567890");
    return book;
}

fixture::CallHistoryFixture OlderCalls() {
    struct Row {
        const char* address;
        int day, hour, minute, flags, seconds;
    };
    const Row rows[] = {
        {"+4917012345678", 1, 18, 30, 5, 420}, {"+49891234567", 2, 10, 5, 4, 185},
        {"+34612345678", 4, 21, 0, 5, 1260},   {"+79123456789", 5, 19, 45, 4, 615},
        {"+49305550123", 7, 8, 10, 5, 95},     {"+4917012345678", 9, 12, 0, 4, 0},
        {"+4917698765432", 10, 16, 20, 4, 33}, {"+34612345678", 12, 22, 15, 4, 1980}};
    fixture::CallHistoryFixture calls;
    for (const Row& row : rows) {
        fixture::OlderCall call;
        call.address = row.address;
        call.date = Seconds2001(2019, 7, row.day, row.hour, row.minute, 0) + 978307200;
        call.flags = row.flags;
        call.duration = row.seconds;
        call.countryCode = "262";
        call.networkCode = "01";
        calls.Add(call);
    }
    return calls;
}

fixture::SmsFixture OlderMessages() {
    fixture::SmsFixture sms;
    auto at = [](int day, int hour, int minute) {
        return Seconds2001(2019, 7, day, hour, minute, 0);
    };
    const int64_t anna = sms.AddChat("+4917012345678", "iMessage");
    sms.AddMessage(anna, "Wollen wir am Samstag an den Wannsee fahren?", at(3, 17, 0), 0,
                   "iMessage", "de");
    sms.AddMessage(anna, "Ja! Ich packe Picknick ein 🧺", at(3, 17, 6), 1, "iMessage", "de");
    sms.AddMessage(anna, "Schau mal, der Sonnenuntergang gestern:", at(7, 9, 30), 0, "iMessage",
                   "de");
    sms.AddAttachment(
        "~/Library/SMS/Attachments/1d/13/8B2C4D6E-0F1A-4B3C-9D5E-7F8091A2B3C4/IMG_3350.JPG",
        "image/jpeg");
    const int64_t lucia = sms.AddChat("+34612345678", "SMS");
    sms.AddMessage(lucia, "¡Hola! ¿Qué tal las vacaciones?", at(5, 11, 0), 0, "SMS", "es");
    sms.AddMessage(lucia, "¡Genial! Mañana te mando las fotos de Sevilla.", at(5, 11, 20), 1, "SMS",
                   "es");
    const int64_t dima = sms.AddChat("+79123456789", "iMessage");
    sms.AddMessage(dima, "Привет! Ты уже купил билеты на концерт?", at(8, 20, 0), 0, "iMessage",
                   "ru");
    sms.AddMessage(dima, "Да, два билета на субботу. Встретимся у входа в семь.", at(8, 20, 9), 1,
                   "iMessage", "ru");
    return sms;
}

fixture::NotesFixture OlderNotes() {
    fixture::NotesFixture notes;
    notes.AddNote(At(2019, 6, 30, 10, 0), At(2019, 7, 2, 18, 0), "Urlaub Andalusien",
                  "Urlaub Andalusien\nSevilla: Alcázar, Plaza de España\nGranada: Alhambra "
                  "(Tickets vorher buchen!)\nCórdoba: Mezquita");
    notes.AddNote(At(2019, 5, 12, 21, 0), At(2019, 5, 12, 21, 5), "WLAN Gäste",
                  "WLAN Gäste\nNetz: Becker-Gast\nKennwort steht auf dem Router");
    notes.AddNote(std::nullopt, At(2019, 7, 10, 7, 45), "To do",
                  "To do\nReifen wechseln lassen (Thomas anrufen)\nSteuererklärung\nBlumen gießen");
    return notes;
}

fixture::OlderCalendarFixture OlderCalendar() {
    fixture::OlderCalendarFixture calendar;
    const int64_t home = calendar.AddCalendar("Privat");
    const int64_t reminders = calendar.AddCalendar("Reminders");
    auto event = [&calendar](int64_t cal, const char* summary, const char* location, double start,
                             double end, bool allDay, bool done) {
        fixture::CalendarRow row;
        row.summary = summary;
        row.location = location;
        row.startDate = start;
        row.endDate = end;
        row.startTz = "Europe/Berlin";
        row.allDay = allDay ? 1 : 0;
        row.status = done ? 1 : 0;
        calendar.AddEvent(cal, row);
    };
    event(home, "Reifenwechsel", "Autohaus Krüger", At(2019, 7, 15, 7, 30), At(2019, 7, 15, 9, 0),
          false, false);
    event(home, "Flug nach Sevilla", "Flughafen Tegel", At(2019, 7, 20, 6, 10),
          At(2019, 7, 20, 9, 40), false, false);
    event(home, "Sommerfest", "Kleingartenanlage Am Wiesengrund", At(2019, 8, 3, 0, 0),
          At(2019, 8, 4, 0, 0), true, false);
    event(reminders, "Geschenk für Anna", nullptr, At(2019, 7, 25, 18, 0), At(2019, 7, 25, 18, 0),
          false, true);
    event(reminders, "Pflanzen gießen lassen", nullptr, At(2019, 7, 19, 20, 0),
          At(2019, 7, 19, 20, 0), false, false);
    return calendar;
}

bool WriteOlderMedia(Scratch& scratch, BackupBuilder& backup) {
    fixture::RecordingsFixture memos;
    memos.AddRecording(At(2019, 7, 6, 14, 2), 6.2,
                       "/var/mobile/Media/Recordings/20190706 140210.wav", "Gitarre Riff");
    backup.AddFile("MediaDomain", "Media/Recordings/20190706 140210.wav",
                   DemoMedia::VoiceMemo(6.2, true));

    const DemoParts::LibraryPicture pictures[] = {
        {"DCIM/100APPLE", "IMG_3349.JPG", Scene::Beach, 3264, 2448, Format::Jpeg},
        {"DCIM/100APPLE", "IMG_3350.JPG", Scene::Sunset, 3264, 2448, Format::Jpeg},
        {"DCIM/100APPLE", "IMG_3351.JPG", Scene::ForestLake, 2448, 3264, Format::Jpeg},
        {"DCIM/100APPLE", "IMG_3352.JPG", Scene::CityNight, 3264, 2448, Format::Jpeg},
        {"PhotoStreamsData/1562345678/100APPLE", "IMG_0042.JPG", Scene::Meadow, 2048, 1536,
         Format::Jpeg},
    };
    fixture::PhotosFixture photos(fixture::PhotosFixture::Schema::OlderPhoto);
    if (!DemoParts::AddLibrary(backup, pictures, photos)) return false;
    if (!AddPicture(
            backup, "MediaDomain",
            "Library/SMS/Attachments/1d/13/8B2C4D6E-0F1A-4B3C-9D5E-7F8091A2B3C4/IMG_3350.JPG",
            Scene::Sunset, 1632, 1224, Format::Jpeg, 1)) {
        return false;
    }
    backup.AddFile(
        "MediaDomain",
        "Library/SMS/Attachments/5e/24/F4A5B6C7-D8E9-4F0A-1B2C-3D4E5F607182/IMG_5122.MOV",
        DemoMedia::Film());
    return scratch.Add(backup, "MediaDomain", "Media/Recordings/Recordings.db", memos) &&
           scratch.Add(backup, "CameraRollDomain", "Media/PhotoData/Photos.sqlite", photos);
}

}  // namespace

std::string DemoBackup::BackupRoot(const std::string& home) {
    return home + "/Library/Application Support/MobileSync/Backup";
}

bool DemoBackup::Write(const std::string& home) {
    const std::string root = BackupRoot(home);
    for (const char* folder : {kNewerFolder, kOlderFolder, DemoModernPhone::FolderName()}) {
        if (Exists(root + "/" + folder)) {
            std::fprintf(stderr, "%s/%s already exists; nothing was written\n", root.c_str(),
                         folder);
            return false;
        }
    }
    return WriteNewer(root + "/" + kNewerFolder) && WriteOlder(root + "/" + kOlderFolder) &&
           DemoModernPhone::Write(root + "/" + DemoModernPhone::FolderName());
}

bool DemoBackup::WriteNewer(const std::string& folder) {
    const char name[] = "Mia's iPhone";
    const char serial[] = "F17DM0Q4N72J";
    const int64_t date = Seconds2001(2024, 11, 27, 19, 42, 8);
    BackupBuilder backup(folder, fixture::ManifestKind::Db);
    backup.SetInfoPlist(
        Identity(name, "iPhone 13", "iPhone14,5", "17.6.1", "21G93", serial, kNewerFolder, date));
    backup.SetManifestPlist(ManifestPlist(name, "iPhone14,5", "17.6.1", serial, kNewerFolder, date),
                            fixture::PlistFormat::Binary);
    for (const char* path : {"Library/AddressBook", "Library/CallHistoryDB", "Library/SMS",
                             "Library/Safari", "Library/Calendar"}) {
        backup.AddFolder("HomeDomain", path);
    }
    Scratch scratch;
    const bool ok =
        scratch.Add(backup, "HomeDomain", "Library/AddressBook/AddressBook.sqlitedb",
                    NewerContacts()) &&
        scratch.Add(backup, "HomeDomain", "Library/CallHistoryDB/CallHistory.storedata",
                    NewerCalls()) &&
        scratch.Add(backup, "HomeDomain", "Library/SMS/sms.db", NewerMessages()) &&
        scratch.Add(backup, "AppDomainGroup-group.com.apple.notes", "NoteStore.sqlite",
                    NewerNotes()) &&
        AddNewerSafari(scratch, backup) &&
        scratch.Add(backup, "HomeDomain", "Library/Calendar/Calendar.sqlitedb", NewerCalendar()) &&
        WriteNewerMedia(scratch, backup);
    return ok && backup.Write();
}

bool DemoBackup::WriteOlder(const std::string& folder) {
    const char name[] = "Jonas' iPhone";
    const char serial[] = "C39PL2XJG5MN";
    const int64_t date = Seconds2001(2019, 7, 14, 21, 3, 55);
    BackupBuilder backup(folder, fixture::ManifestKind::Mbdb);
    backup.SetInfoPlist(
        Identity(name, "iPhone 6", "iPhone7,2", "9.3.5", "13G36", serial, kOlderFolder, date));
    backup.SetManifestPlist(ManifestPlist(name, "iPhone7,2", "9.3.5", serial, kOlderFolder, date),
                            fixture::PlistFormat::Binary);
    fixture::SafariHistoryPlist history;
    history.AddEntry("https://www.alhambra-patronato.es/", "Alhambra y Generalife", "584200000.0",
                     3);
    history.AddEntry("https://de.wikipedia.org/wiki/Sevilla", "Sevilla – Wikipedia", "584290000.0",
                     1);
    history.AddEntry("https://www.dwd.de/", "Deutscher Wetterdienst", "584390000.0", 7);
    fixture::BookmarksFixture bookmarks;
    bookmarks.AddBookmark("Spiegel", "https://www.spiegel.de/", At(2016, 4, 1, 9, 0));
    bookmarks.AddBookmark("Wikipedia", "https://www.wikipedia.org/", At(2016, 4, 1, 9, 1));
    backup.AddFile("HomeDomain", "Library/Safari/History.plist",
                   history.Serialize(fixture::PlistFormat::Binary));
    Scratch scratch;
    const bool ok =
        scratch.Add(backup, "HomeDomain", "Library/AddressBook/AddressBook.sqlitedb",
                    OlderContacts()) &&
        scratch.Add(backup, "WirelessDomain", "Library/CallHistory/call_history.db",
                    OlderCalls()) &&
        scratch.Add(backup, "HomeDomain", "Library/SMS/sms.db", OlderMessages()) &&
        scratch.Add(backup, "HomeDomain", "Library/Notes/notes.sqlite", OlderNotes()) &&
        scratch.Add(backup, "HomeDomain", "Library/Safari/Bookmarks.db", bookmarks) &&
        scratch.Add(backup, "HomeDomain", "Library/Calendar/Calendar.sqlitedb", OlderCalendar()) &&
        WriteOlderMedia(scratch, backup);
    return ok && backup.Write();
}
