// An analysis reads only the manifest's records of the device databases: the lists of
// single databases come without any other row, the key lists are those of the whole
// reading (a path in two domains, a store named by a pattern, paths that only look like
// one), exact lookups go through the manifest's index on the paths, and the rows are read
// once a search by a piece of a path needs them.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <string>
#include <vector>

#include "fixture/address_book_fixture.h"
#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "fixture/call_history_fixture.h"
#include "fixture/content_list_helpers.h"
#include "fixture/photos_fixture.h"
#include "fixture/plist_text.h"
#include "fixture/sms_fixture.h"
#include "manifest/backup_manifest.h"
#include "service/backup_analysis.h"

namespace {

using fixture::ManifestKind;

const char kStores[] = "Library/Reminders/Container_v1/Stores/";

// Each database with its log's path.
std::vector<std::string> Pairs(const std::vector<DatabasePath>& databases) {
    std::vector<std::string> pairs;
    for (const DatabasePath& database : databases)
        pairs.push_back(database.path + " | " + database.walPath);
    return pairs;
}

class SingleKindReadTest : public ::testing::TestWithParam<ManifestKind> {
  protected:
    SingleKindReadTest() : backup_(GetParam()) {
        fixture::BackupBuilder& b = backup_.builder();
        EXPECT_TRUE(backup_.AddDatabase("HomeDomain", "Library/AddressBook/AddressBook.sqlitedb",
                                        fixture::AddressBookFixture::Generated(20, 2).Sql()));
        EXPECT_TRUE(backup_.AddDatabase("HomeDomain", "Library/CallHistoryDB/CallHistory.storedata",
                                        fixture::CallHistoryStoreFixture::Generated(40, 20).Sql()));
        fixture::SmsFixture sms = fixture::SmsFixture::Generated(30, 3);
        for (const char* name : {"a/IMG_1.JPG", "b/IMG_2.JPG", "c/IMG_3.JPG"}) {
            sms.AddAttachment(("~/Library/SMS/Attachments/" + std::string(name)).c_str(),
                              "image/jpeg");
        }
        EXPECT_TRUE(backup_.AddDatabase("HomeDomain", "Library/SMS/sms.db", sms.Sql()));
        // One file in two domains, the later one empty; one held by a record without file.
        b.AddFile("MediaDomain", "Library/SMS/Attachments/a/IMG_1.JPG", "first");
        b.AddFile("AppDomain-com.example", "Library/SMS/Attachments/a/IMG_1.JPG", "");
        b.AddFile("MediaDomain", "Library/SMS/Attachments/b/IMG_2.JPG", "second");
        b.AddMissingFile("MediaDomain", "Library/SMS/Attachments/c/IMG_3.JPG");
        b.AddFile("AppDomain-com.example", "Library/SMS/sms.db", "not a database");
        fixture::PhotosFixture photos;
        photos.AddAsset("DCIM/100APPLE", "IMG_0001.JPG");
        photos.AddAsset("PhotoStreamsData/1/100APPLE", "IMG_0002.JPG");
        EXPECT_TRUE(
            backup_.AddDatabase("CameraRollDomain", "Media/PhotoData/Photos.sqlite", photos.Sql()));
        b.AddFile("CameraRollDomain", "Media/DCIM/100APPLE/IMG_0001.JPG",
                  fixture::PhotosFixture::JpegBytes(1500));
        b.AddFile("CameraRollDomain", "Media/PhotoStreamsData/1/100APPLE/IMG_0002.JPG",
                  fixture::PhotosFixture::JpegBytes(1600));
        for (const char* name : {"Data-A.sqlite", "Data-.sqlite", "Other.sqlite",
                                 "sub/Data-B.sqlite", "Data-[x]*.sqlite", "Data-C.sqlite.bak"}) {
            b.AddFile("HomeDomain", std::string(kStores) + name, "store");
        }
        // Logs: of the first database, of the second in the wrong domain, of a store.
        b.AddFile("HomeDomain", "Library/SMS/sms.db-wal", "");
        b.AddFile("MediaDomain", "Library/SMS/sms.db-wal", "");
        b.AddFile("HomeDomain", std::string(kStores) + "Data-A.sqlite-wal", "");
        b.AddFile("HomeDomain", "library/sms/sms.db", "other case");
        for (int i = 0; i < 50; ++i)
            b.AddFile("HomeDomain", "Library/Filler/" + std::to_string(i), "x");
        EXPECT_TRUE(b.Write());
    }

    fixture::DeviceBackup backup_;
};

TEST_P(SingleKindReadTest, KeyListsAreThoseOfTheWholeReading) {
    fixture::DevicePtr device = fixture::AnalyzedDevice(backup_.builder());
    const auto* analysed = static_cast<const BackupManifest*>(device->manifest);
    std::unique_ptr<BackupManifest> whole = BackupManifest::Create(device->manifestKind);
    ASSERT_EQ(whole->Read(device->backupPath), 1);
    for (int k = 0; k < static_cast<int>(DatabaseKey::Count); ++k) {
        const auto key = static_cast<DatabaseKey>(k);
        EXPECT_EQ(analysed->FileIDs(key), whole->FileIDs(key)) << "key " << k;
        EXPECT_EQ(Pairs(analysed->DatabasePaths(key)), Pairs(whole->DatabasePaths(key)))
            << "key " << k;
    }
    EXPECT_EQ(analysed->FileIDs(DatabaseKey::Sms).size(), 2u);
    EXPECT_EQ(analysed->FileIDs(DatabaseKey::ReminderStore).size(), 2u);
    EXPECT_NE(analysed->DatabasePaths(DatabaseKey::Sms)[0].walPath, "");
    EXPECT_EQ(analysed->DatabasePaths(DatabaseKey::Sms)[1].walPath, "");
    EXPECT_FALSE(analysed->RowsRead());
}

// Each list from an analysis of its own: a second kind asked prepares the others ahead,
// with the lookups over every path.
TEST_P(SingleKindReadTest, ListsOfSingleDatabasesReadNoOtherRow) {
    for (iDeviceContentType type : {CT_CONTACT, CT_CALL_HISTORY, CT_NOTE, CT_SAFARI, CT_REMINDER}) {
        fixture::DevicePtr device = fixture::AnalyzedDevice(backup_.builder());
        PlistPtr list(GetContentList(device.get(), type));
        EXPECT_FALSE(static_cast<const BackupManifest*>(device->manifest)->RowsRead()) << type;
    }
    // Pictures outside the camera roll are found by a piece of their paths, among every row.
    fixture::DevicePtr device = fixture::AnalyzedDevice(backup_.builder());
    PlistPtr pictures(GetContentList(device.get(), CT_PHOTO));
    EXPECT_EQ(plist_array_get_size(pictures.get()), 1u);
    EXPECT_TRUE(static_cast<const BackupManifest*>(device->manifest)->RowsRead());
}

// Attachments and the camera roll are found by their exact paths through the manifest's
// index, without the rows, and as among every row.
TEST_P(SingleKindReadTest, ExactLookupsGiveWhatTheRowsGive) {
    for (iDeviceContentType type : {CT_SMS_ATTACHMENT, CT_SMS, CT_CAMERA_ROLL}) {
        fixture::DevicePtr indexed = fixture::AnalyzedDevice(backup_.builder());
        fixture::DevicePtr whole = fixture::AnalyzedDevice(backup_.builder());
        static_cast<const BackupManifest*>(whole->manifest)->RecordCount();
        PlistPtr byIndex(GetContentList(indexed.get(), type));
        PlistPtr byRows(GetContentList(whole.get(), type));
        EXPECT_EQ(fixture::XmlText(byIndex.get()), fixture::XmlText(byRows.get())) << type;
        // Only the manifests of devices index their paths; the older ones are read whole.
        EXPECT_EQ(static_cast<const BackupManifest*>(indexed->manifest)->RowsRead(),
                  GetParam() == ManifestKind::Mbdb)
            << type;
        if (type == CT_SMS_ATTACHMENT) {
            EXPECT_GE(plist_array_get_size(byRows.get()), 2u);
        }
    }
}

// A manifest whose table has no row ids, or no index on the paths, is read as well.
TEST(SingleKindRead, AnyFilesTableGivesTheSameKeyLists) {
    const char* const tables[] = {
        "CREATE TABLE Files (fileID TEXT PRIMARY KEY, domain TEXT, relativePath TEXT, flags "
        "INTEGER, file BLOB) WITHOUT ROWID;",
        "CREATE TABLE Files (fileID TEXT PRIMARY KEY, domain TEXT, relativePath TEXT, flags "
        "INTEGER, file BLOB);",
    };
    for (const char* table : tables) {
        SCOPED_TRACE(table);
        fixture::TempDir tmp;
        fixture::BackupBuilder b(tmp.Path("backup"), ManifestKind::Db);
        b.WithoutFilesTable();
        b.AddManifestSql(table);
        for (const char* domain : {"HomeDomain", "AppDomain-com.example"}) {
            b.AddManifestSql("INSERT INTO Files VALUES ('" +
                             fixture::FileIdFor(domain, "Library/SMS/sms.db") + "', '" + domain +
                             "', 'Library/SMS/sms.db', 1, NULL);");
            b.AddFile(domain, "Library/SMS/sms.db", "x");
        }
        ASSERT_TRUE(b.Write());
        int result = -1;
        fixture::DevicePtr device = fixture::AnalyzedDevice(b, &result);
        EXPECT_EQ(result, 1);
        const auto* manifest = static_cast<const BackupManifest*>(device->manifest);
        EXPECT_EQ(manifest->FileIDs(DatabaseKey::Sms).size(), 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(BothManifests, SingleKindReadTest, fixture::BothManifestKinds(),
                         fixture::ManifestKindName);

}  // namespace
