// Deleted calls, persons and notes whose records still lie in their database's free space
// come back in the kind's deleted list, as the live list showed them before the deletion,
// marked "free-space"; no live item appears among them. The truth is the live list of the
// same database before the deletion, read from a twin backup.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/quarn_handles.h"
#include "fixture/address_book_fixture.h"
#include "fixture/calendar_fixture.h"
#include "fixture/call_history_fixture.h"
#include "fixture/content_list_helpers.h"
#include "fixture/notes_fixture.h"
#include "fixture/photos_fixture.h"
#include "fixture/recordings_fixture.h"
#include "fixture/safari_fixture.h"
#include "fixture/sms_fixture.h"

namespace {

using fixture::Gone;
using fixture::ManifestKind;

// Each item's text without where it was found and its stored file's path, which names the
// backup's folder (it differs between twins).
std::vector<std::string> Items(plist_t list, std::vector<std::string>* marks = nullptr) {
    return fixture::SortedItemTexts(list, marks, {"path"});
}

const char kHome[] = "HomeDomain";
const char kCallStore[] = "Library/CallHistoryDB/CallHistory.storedata";
const char kAddressBook[] = "Library/AddressBook/AddressBook.sqlitedb";
const char kNotesGroup[] = "AppDomainGroup-group.com.apple.notes";
const char kCameraRoll[] = "CameraRollDomain";
// Debian's SQLite wipes deleted cells by default; the phone's leaves them in place.
const char kKeepDeletedBytes[] = "PRAGMA secure_delete = OFF;\n";

class DeletedItemsTest : public ::testing::TestWithParam<ManifestKind> {
  protected:
    DeletedItemsTest() : before_(GetParam()), after_(GetParam()) {}

    // The same database in both backups, with deletions run in the second one only.
    void AddDatabase(const char* domain, const char* path, const std::string& sql,
                     const std::string& deletions) {
        ASSERT_TRUE(before_.AddDatabase(domain, path, sql));
        ASSERT_TRUE(after_.AddDatabase(domain, path, sql + kKeepDeletedBytes + deletions));
    }

    // Expects the deleted list of after to hold exactly the items the deletions removed.
    void ExpectDeletedComeBack(iDeviceContentType type, size_t deletedCount) {
        before_.AnalyzedOnce();
        BackupDevice* device = after_.AnalyzedOnce();
        const std::vector<std::string> live = Items(after_.List(type).get());
        const std::vector<std::string> gone = Gone(Items(before_.List(type).get()), live);
        ASSERT_EQ(gone.size(), deletedCount);
        std::vector<std::string> marks;
        PlistPtr deleted = fixture::DeletedContentList(device, type);
        ASSERT_NE(deleted, nullptr);
        EXPECT_EQ(Items(deleted.get(), &marks), gone);
        EXPECT_EQ(marks, std::vector<std::string>(marks.size(), "free-space"));
    }

    fixture::DeviceBackup before_;
    fixture::DeviceBackup after_;
};

TEST_P(DeletedItemsTest, DeletedCallsComeBackAsTheyWereListed) {
    fixture::CallHistoryStoreFixture store;
    for (int i = 0; i < 40; ++i) {
        const std::string number = "+4930" + std::to_string(1000000 + i);
        store.Add(fixture::StoreCall()
                      .Address(number.c_str())
                      .Date(700000000.0 + i * 60)
                      .Originated(i % 2)
                      .Duration(i * 3)
                      .Location("Berlin"));
    }
    AddDatabase(kHome, kCallStore, store.Sql(),
                "DELETE FROM ZCALLRECORD WHERE Z_PK IN (3, 17, 18, 40);\n");
    ExpectDeletedComeBack(CT_CALL_HISTORY, 4);
}

// A freed cell loses its first bytes, and with them a small row's own key: the persons
// come back with their names but without the record number their values point to, so the
// values are listed apart, under that number. Nothing is joined on a guess.
TEST_P(DeletedItemsTest, DeletedPersonsAndTheirValuesComeBack) {
    fixture::AddressBookFixture book;
    for (int id = 1; id <= 12; ++id) {
        const std::string first = "Person" + std::to_string(id);
        book.AddPerson(id, first.c_str(), nullptr, "Sample");
        book.AddValue(id, "_$!<Mobile>!$_", ("+49170" + std::to_string(5550000 + id)).c_str());
    }
    AddDatabase(kHome, kAddressBook, book.Sql(),
                "DELETE FROM ABMultiValue WHERE record_id IN (4, 9);\n"
                "DELETE FROM ABPerson WHERE ROWID IN (4, 9);\n");
    before_.AnalyzedOnce();
    BackupDevice* device = after_.AnalyzedOnce();
    EXPECT_EQ(
        Gone(Items(before_.List(CT_CONTACT).get()), Items(after_.List(CT_CONTACT).get())).size(),
        2u);
    PlistPtr deleted = fixture::DeletedContentList(device, CT_CONTACT);
    std::vector<std::string> persons;
    for (uint32_t i = 0; deleted && i < plist_array_get_size(deleted.get()); ++i) {
        plist_t person = plist_array_get_item(deleted.get(), i);
        plist_t values = plist_dict_get_item(person, "properties");
        std::string text = std::to_string(fixture::DictUint(person, "id")) + "|" +
                           fixture::DictString(person, "name") + "|" +
                           fixture::DictString(person, "deleted_from");
        for (uint32_t v = 0; v < plist_array_get_size(values); ++v) {
            text += "|" + fixture::DictString(plist_array_get_item(values, v), "Mobile");
        }
        persons.push_back(text);
    }
    std::sort(persons.begin(), persons.end());
    EXPECT_EQ(persons, (std::vector<std::string>{
                           "0|Person4 Sample|free-space", "0|Person9 Sample|free-space",
                           "4||free-space|+491705550004", "9||free-space|+491705550009"}));
}

TEST_P(DeletedItemsTest, DeletedNotesComeBackWithTheirText) {
    fixture::NoteStoreFixture store(fixture::NoteStoreFixture::Generation::Ios15);
    for (int i = 0; i < 10; ++i) {
        const std::string title = "Note " + std::to_string(i);
        store.AddModernNote(
            600000000 + i, 600000000 + i, 600000000 + i, 600000100 + i, title.c_str(),
            fixture::Gzip(fixture::NoteDocument(title + "\nText of the note")), false);
    }
    AddDatabase(kNotesGroup, "NoteStore.sqlite", store.Sql(),
                "DELETE FROM ZICNOTEDATA WHERE Z_PK IN (2, 7);\n"
                "DELETE FROM ZICCLOUDSYNCINGOBJECT WHERE Z_PK IN (2, 7);\n");
    ExpectDeletedComeBack(CT_NOTE, 2);
}

// A note edited in place leaves its earlier row in the free space, without its key; the
// note lives on (the same identifier), so that row is no deleted note.
TEST_P(DeletedItemsTest, AnEarlierVersionOfALiveNoteIsNoDeletedNote) {
    fixture::NoteStoreFixture store(fixture::NoteStoreFixture::Generation::Ios15);
    for (int i = 0; i < 4; ++i) {
        const std::string title = "Note " + std::to_string(i);
        store.AddModernNote(
            600000000 + i, 600000000 + i, 600000000 + i, 600000100 + i, title.c_str(),
            fixture::Gzip(fixture::NoteDocument(title + "\nText of the note")), false);
    }
    AddDatabase(kNotesGroup, "NoteStore.sqlite", store.Sql(),
                "UPDATE ZICCLOUDSYNCINGOBJECT SET ZTITLE1 = 'Note 1, renamed to a longer title' "
                "WHERE Z_PK = 2;\n"
                "DELETE FROM ZICNOTEDATA WHERE Z_PK = 4;\n"
                "DELETE FROM ZICCLOUDSYNCINGOBJECT WHERE Z_PK = 4;\n");
    BackupDevice* device = after_.AnalyzedOnce();
    std::vector<std::string> titles;
    PlistPtr deleted = fixture::DeletedContentList(device, CT_NOTE);
    for (uint32_t i = 0; deleted && i < plist_array_get_size(deleted.get()); ++i)
        titles.push_back(fixture::DictString(plist_array_get_item(deleted.get(), i), "title"));
    EXPECT_EQ(titles, std::vector<std::string>{"Note 3"});
}

// A picture whose row was deleted comes back while its file is still in the backup; one
// whose file went with it does not.
TEST_P(DeletedItemsTest, DeletedPicturesComeBackWhileTheirFilesRemain) {
    fixture::PhotosFixture photos(fixture::PhotosFixture::Schema::Asset);
    for (int i = 1; i <= 8; ++i) {
        const std::string name = "IMG_000" + std::to_string(i) + ".JPG";
        photos.AddAsset("DCIM/100APPLE", name.c_str());
        if (i == 6) continue;  // its file was removed with it
        for (fixture::DeviceBackup* backup : {&before_, &after_}) {
            backup->builder().AddFile(kCameraRoll, "Media/DCIM/100APPLE/" + name,
                                      fixture::PhotosFixture::JpegBytes(700 + i));
        }
    }
    AddDatabase(kCameraRoll, "Media/PhotoData/Photos.sqlite", photos.Sql(),
                "DELETE FROM ZASSET WHERE Z_PK IN (2, 6);\n");
    ExpectDeletedComeBack(CT_CAMERA_ROLL, 1);
}

// Deleted message rows come back under their conversation: by their join row and chat,
// else by their handle, whose rows stay live.
TEST_P(DeletedItemsTest, DeletedMessagesComeBackInTheirConversation) {
    fixture::SmsFixture sms;
    const int64_t ann = sms.AddChat("+15551234567");
    const int64_t bo = sms.AddChat("+15550001111");
    for (int i = 0; i < 6; ++i) {
        const std::string text = "Message number " + std::to_string(i) + " to Ann";
        sms.AddMessage(ann, text.c_str(), 700000000 + i * 60, i % 2);
    }
    sms.AddMessage(bo, "Lunch on Friday?", 700001000, 0);
    sms.AddMessage(bo, "Sure, at noon", 700001060, 1);
    AddDatabase(kHome, "Library/SMS/sms.db", sms.Sql(),
                "DELETE FROM chat_message_join WHERE message_id IN (3, 8);\n"
                "DELETE FROM message WHERE ROWID IN (3, 8);\n");
    BackupDevice* device = after_.AnalyzedOnce();
    PlistPtr deleted = fixture::DeletedContentList(device, CT_SMS);
    std::vector<std::string> found;
    for (uint32_t c = 0; deleted && c < plist_array_get_size(deleted.get()); ++c) {
        plist_t conversation = plist_array_get_item(deleted.get(), c);
        plist_t messages = plist_dict_get_item(conversation, "message");
        for (uint32_t m = 0; messages && m < plist_array_get_size(messages); ++m) {
            plist_t message = plist_array_get_item(messages, m);
            found.push_back(fixture::DictString(conversation, "id") + "|" +
                            fixture::DictString(message, "text") + "|" +
                            fixture::DictString(message, "deleted_from"));
        }
    }
    EXPECT_EQ(found, (std::vector<std::string>{"+15550001111|Sure, at noon|free-space",
                                               "+15551234567|Message number 2 to Ann|free-space"}));
}

// Deleted events come back as the live list showed them; a freed cell loses its row
// number, so the item id names the store and a number of the deleted list's own.
TEST_P(DeletedItemsTest, DeletedCalendarItemsComeBack) {
    fixture::CalendarFixture calendar;
    const int64_t home = calendar.AddCalendar("Home");
    for (int i = 0; i < 8; ++i) {
        const std::string summary = "Appointment " + std::to_string(i);
        fixture::CalendarRow row;
        row.summary = summary.c_str();
        row.startDate = 600000000.0 + i * 86400;
        row.endDate = 600003600.0 + i * 86400;
        calendar.AddItem(home, row);
    }
    AddDatabase(kHome, "Library/Calendar/Calendar.sqlitedb", calendar.Sql(),
                "DELETE FROM CalendarItem WHERE ROWID IN (2, 5);\n");
    BackupDevice* device = after_.AnalyzedOnce();
    PlistPtr deleted = fixture::DeletedContentList(device, CT_CALENDAR);
    std::vector<std::string> found;
    for (uint32_t i = 0; deleted && i < plist_array_get_size(deleted.get()); ++i) {
        plist_t item = plist_array_get_item(deleted.get(), i);
        found.push_back(fixture::DictString(item, "title") + "|" +
                        fixture::DictString(item, "start_date") + "|" +
                        fixture::DictString(item, "deleted_from"));
        EXPECT_NE(fixture::DictString(item, "item_id").find(":-"), std::string::npos);
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"Appointment 1|2020-01-07 10:40:00|free-space",
                                               "Appointment 4|2020-01-10 10:40:00|free-space"}));
    EXPECT_TRUE(Items(fixture::DeletedContentList(device, CT_REMINDER).get()).empty());
}

TEST_P(DeletedItemsTest, NothingDeletedGivesEmptyLists) {
    fixture::CallHistoryStoreFixture store;
    store.Add(fixture::StoreCall().Address("+4930123").Date(700000000.0).Originated(1));
    AddDatabase(kHome, kCallStore, store.Sql(), "");
    ExpectDeletedComeBack(CT_CALL_HISTORY, 0);
}

// What a deleted list names of each item: its field's text; a person's name and values; a
// conversation's messages' texts.
std::vector<std::string> Names(plist_t list, const char* field) {
    std::vector<std::string> names;
    for (uint32_t i = 0; list != nullptr && i < plist_array_get_size(list); ++i) {
        plist_t item = plist_array_get_item(list, i);
        if (plist_t messages = plist_dict_get_item(item, "message")) {
            for (uint32_t m = 0; m < plist_array_get_size(messages); ++m) {
                names.push_back(fixture::DictString(plist_array_get_item(messages, m), "text"));
            }
            continue;
        }
        std::string name = fixture::DictString(item, field);
        plist_t values = plist_dict_get_item(item, "properties");
        for (uint32_t v = 0; values != nullptr && v < plist_array_get_size(values); ++v) {
            name += "|" + fixture::DictString(plist_array_get_item(values, v), "Mobile");
        }
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// sql with an identifier column after the column that ends a table, given each row as the
// phone's stores give it (a default of the table, here a random one).
std::string WithIdentifier(std::string sql, const std::string& last, const char* column) {
    const std::string end = last + ");";
    const size_t at = sql.find(end);
    if (at != std::string::npos) {
        sql.replace(at, end.size(), last + ", " + column + " TEXT DEFAULT (hex(randomblob(16))));");
    }
    return sql;
}

// One kind's store with one item edited so that its row moved (its earlier version stays in
// the free space, mostly without its key) and one item deleted.
struct EditedStore {
    const char* name;
    iDeviceContentType type;
    const char* field;
    std::vector<std::string> deleted;  // Names of the deleted list
    std::vector<std::string> kept;     // those the store itself keeps (Recently Deleted)
    bool olderManifest;                // false: that generation kept no such database
    std::function<void(fixture::DeviceBackup&)> build;
};

// pragma comes before the edits: whether SQLite leaves the freed bytes.
std::vector<EditedStore> EditedStores(const char* pragma) {
    const char* edits = pragma;
    return {
        {"calls",
         CT_CALL_HISTORY,
         "address",
         {"+49301000007"},
         {},
         true,
         [edits](fixture::DeviceBackup& backup) {
             fixture::CallHistoryStoreFixture store;
             for (int i = 1; i <= 10; ++i) {
                 const std::string number = "+4930" + std::to_string(1000000 + i);
                 store.Add(fixture::StoreCall().Address(number.c_str()).Date(700000000.0 + i));
             }
             ASSERT_TRUE(backup.AddDatabase(
                 kHome, kCallStore,
                 store.Sql() + edits +
                     "UPDATE ZCALLRECORD SET ZNAME = 'A caller whose name was added' WHERE Z_PK "
                     "= 3;\nDELETE FROM ZCALLRECORD WHERE Z_PK = 7;\n"));
         }},
        {"contacts",
         CT_CONTACT,
         "name",
         {"Person5 Sample", "|+491705550005"},
         {},
         true,
         [edits](fixture::DeviceBackup& backup) {
             fixture::AddressBookFixture book;
             for (int id = 1; id <= 8; ++id) {
                 const std::string first = "Person" + std::to_string(id);
                 book.AddPerson(id, first.c_str(), nullptr, "Sample");
                 book.AddValue(id, "_$!<Mobile>!$_",
                               ("+49170" + std::to_string(5550000 + id)).c_str());
             }
             ASSERT_TRUE(backup.AddDatabase(
                 kHome, kAddressBook,
                 WithIdentifier(book.Sql(), "ModificationDate INTEGER", "guid") + edits +
                     "UPDATE ABPerson SET First = 'Person2, now with a longer first name' WHERE "
                     "ROWID = 2;\nUPDATE ABMultiValue SET value = '+49 170 555 0003 (office)' "
                     "WHERE record_id = 3;\nDELETE FROM ABMultiValue WHERE record_id = 5;\n"
                     "DELETE FROM ABPerson WHERE ROWID = 5;\n"));
         }},
        {"messages",
         CT_SMS,
         "",
         {"Message 4"},
         {},
         true,
         [edits](fixture::DeviceBackup& backup) {
             fixture::SmsFixture sms;
             const int64_t ann = sms.AddChat("+15551234567");
             for (int i = 1; i <= 6; ++i) {
                 const std::string text = "Message " + std::to_string(i);
                 sms.AddMessage(ann, text.c_str(), 700000000 + i * 60, i % 2);
             }
             ASSERT_TRUE(backup.AddDatabase(
                 kHome, "Library/SMS/sms.db",
                 sms.Sql() + edits +
                     "UPDATE message SET text = 'Message 2, edited into a longer one' WHERE "
                     "ROWID = 2;\nDELETE FROM chat_message_join WHERE message_id = 4;\n"
                     "DELETE FROM message WHERE ROWID = 4;\n"));
         }},
        {"Safari",
         CT_SAFARI,
         "title",
         {"Visit 4"},
         {},
         false,
         [edits](fixture::DeviceBackup& backup) {
             fixture::SafariHistoryDbFixture history;
             const int64_t page = history.AddItem("https://news.example/", 6);
             for (int i = 1; i <= 6; ++i) {
                 const std::string title = "Visit " + std::to_string(i);
                 history.AddVisit(page, title.c_str(), 600000000.0 + i * 60);
             }
             ASSERT_TRUE(backup.AddDatabase(
                 kHome, "Library/Safari/History.db",
                 history.Sql() + edits +
                     "UPDATE history_visits SET title = 'Visit 2, whose page gave a longer title' "
                     "WHERE id = 2;\nDELETE FROM history_visits WHERE id = 4;\n"));
         }},
        {"calendar",
         CT_CALENDAR,
         "title",
         {"Appointment 5"},
         {},
         true,
         [edits](fixture::DeviceBackup& backup) {
             fixture::CalendarFixture calendar;
             const int64_t home = calendar.AddCalendar("Home");
             for (int i = 1; i <= 8; ++i) {
                 const std::string summary = "Appointment " + std::to_string(i);
                 fixture::CalendarRow row;
                 row.summary = summary.c_str();
                 row.startDate = 600000000.0 + i * 86400;
                 row.endDate = 600003600.0 + i * 86400;
                 calendar.AddItem(home, row);
             }
             ASSERT_TRUE(backup.AddDatabase(
                 kHome, "Library/Calendar/Calendar.sqlitedb",
                 WithIdentifier(calendar.Sql(), "priority INTEGER", "unique_identifier") + edits +
                     "UPDATE CalendarItem SET summary = 'Appointment 2, moved to the town hall' "
                     "WHERE ROWID = 2;\nDELETE FROM CalendarItem WHERE ROWID = 5;\n"));
         }},
        {"photos",
         CT_CAMERA_ROLL,
         "file_name",
         {"IMG_0005.JPG", "IMG_0007.JPG"},
         {"IMG_0007.JPG"},
         true,
         [edits](fixture::DeviceBackup& backup) {
             fixture::PhotosFixture photos(fixture::PhotosFixture::Schema::Asset);
             for (int i = 1; i <= 6; ++i) {
                 const std::string name = "IMG_000" + std::to_string(i) + ".JPG";
                 photos.AddAsset("DCIM/100APPLE", name.c_str());
                 backup.builder().AddFile(kCameraRoll, "Media/DCIM/100APPLE/" + name,
                                          fixture::PhotosFixture::JpegBytes(700 + i));
             }
             photos.AddTrashedAsset("DCIM/100APPLE", "IMG_0007.JPG", 700000000.0);
             backup.builder().AddFile(kCameraRoll, "Media/DCIM/100APPLE/IMG_0007.JPG",
                                      fixture::PhotosFixture::JpegBytes(707));
             ASSERT_TRUE(backup.AddDatabase(
                 kCameraRoll, "Media/PhotoData/Photos.sqlite",
                 photos.Sql() + edits +
                     "UPDATE ZASSET SET ZWIDTH = 4032, ZHEIGHT = 3024, ZUNIFORMTYPEIDENTIFIER = "
                     "'public.jpeg' WHERE Z_PK = 2;\nDELETE FROM ZASSET WHERE Z_PK = 5;\n"));
         }},
        {"voice memos",
         CT_VOICE_MEMO,
         "title",
         {"Memo 3"},
         {},
         true,
         [edits](fixture::DeviceBackup& backup) {
             fixture::RecordingsFixture memos(fixture::RecordingsFixture::Store::Cloud);
             for (int i = 1; i <= 5; ++i) {
                 const std::string name = "Memo" + std::to_string(i) + ".m4a";
                 const std::string label = "Memo " + std::to_string(i);
                 memos.AddRecording(700000000.0 + i * 100, 30.0, name.c_str(), label.c_str());
                 backup.builder().AddFile("MediaDomain", "Media/Recordings/" + name,
                                          fixture::RecordingsFixture::AudioBytes(300));
             }
             ASSERT_TRUE(backup.AddDatabase(
                 "MediaDomain", "Media/Recordings/CloudRecordings.db",
                 memos.Sql() + edits +
                     "UPDATE ZCLOUDRECORDING SET ZCUSTOMLABEL = 'Memo 2, renamed after the talk' "
                     "WHERE Z_PK = 2;\nDELETE FROM ZCLOUDRECORDING WHERE Z_PK = 3;\n"));
         }},
    };
}

// An edit leaves the item's earlier row in the free space; the item lives on (the same key,
// or the same identifier of its own), so that row is no deleted item; the deleted one is.
TEST_P(DeletedItemsTest, AnEarlierVersionOfALiveItemIsNoDeletedItem) {
    for (const EditedStore& store : EditedStores(kKeepDeletedBytes)) {
        SCOPED_TRACE(store.name);
        if (GetParam() == ManifestKind::Mbdb && !store.olderManifest) continue;
        fixture::DeviceBackup backup(GetParam());
        store.build(backup);
        if (HasFatalFailure()) return;
        PlistPtr deleted = fixture::DeletedContentList(backup.AnalyzedOnce(), store.type);
        EXPECT_EQ(Names(deleted.get(), store.field), store.deleted);
    }
}

// A store that wipes what it frees leaves nothing in its free space: the deleted lists hold
// only what the store keeps on purpose, with no error and nothing read from the zeros.
TEST_P(DeletedItemsTest, ASecureDeleteStoreGivesOnlyWhatRemains) {
    for (const EditedStore& store : EditedStores("PRAGMA secure_delete = ON;\n")) {
        SCOPED_TRACE(store.name);
        if (GetParam() == ManifestKind::Mbdb && !store.olderManifest) continue;
        fixture::DeviceBackup backup(GetParam());
        store.build(backup);
        if (HasFatalFailure()) return;
        PlistPtr deleted = fixture::DeletedContentList(backup.AnalyzedOnce(), store.type);
        ASSERT_NE(deleted, nullptr);
        EXPECT_EQ(Names(deleted.get(), store.field), store.kept);
    }
}

INSTANTIATE_TEST_SUITE_P(BothManifests, DeletedItemsTest,
                         ::testing::Values(ManifestKind::Mbdb, ManifestKind::Db));

}  // namespace
