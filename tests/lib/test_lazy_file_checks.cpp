// Testing each backup file only when a list needs it, against testing them all while the
// manifest is read: the same eleven lists on a backup full of absent files, folders,
// links and paths held twice, and on the demo backups; and the analysis itself tests none.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixture/address_book_fixture.h"
#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "fixture/content_list_helpers.h"
#include "fixture/demo_backups.h"
#include "fixture/photos_fixture.h"
#include "fixture/plist_text.h"
#include "fixture/recordings_fixture.h"
#include "fixture/sms_fixture.h"
#include "kinds/kind.h"
#include "service/backup_analysis.h"
#include "service/content_kinds.h"

namespace {

using fixture::ManifestKind;

const std::vector<iDeviceContentType> kAllTypes = ContentKinds::Order();

std::string ListText(BackupDevice* device, iDeviceContentType type) {
    DataRecoveryService* service = CreateDataRecoveryService();
    PlistPtr list(service->GetContentList(device, type));
    FreeiDeviceBackupService(service);
    return list ? fixture::XmlText(list.get()) : "<null>";
}

// Every list of the backup, each from a fresh analysis of either way, compared.
void ExpectSameLists(const std::string& backupPath, ManifestKind kind) {
    fixture::DevicePtr lazy = fixture::ListedDevice(backupPath, kind);
    fixture::DevicePtr plain = fixture::ListedDevice(backupPath, kind);
    EXPECT_EQ(AnalyzeBackup(lazy.get()), AnalyzeBackupTestingEveryFile(plain.get()));
    for (iDeviceContentType type : kAllTypes) {
        EXPECT_EQ(ListText(lazy.get(), type), ListText(plain.get(), type))
            << backupPath << " list " << type;
    }
}

const char kSmsDb[] = "Library/SMS/sms.db";
const char kPhotosDb[] = "Media/PhotoData/Photos.sqlite";
const char kRecordingsDb[] = "Media/Recordings/Recordings.db";
const char kContactsDb[] = "Library/AddressBook/AddressBook.sqlitedb";
const char kRoll[] = "Media/DCIM/100APPLE/IMG_0001.JPG";
const char kStream[] = "Media/PhotoStreamsData/1/100APPLE/IMG_0002.JPG";
const char kMemo[] = "Media/Recordings/20140101 101010.m4a";
const char kAttachment[] = "Library/SMS/Attachments/ab/12/X/IMG_0042.JPG";

// A backup in which every lookup meets records without a file before the one with it: a
// database and a picture held by an absent record first, a path held twice with the later
// record absent, a candidate picture that is a folder or a link, an empty audio file.
class LazyChecksTest : public ::testing::TestWithParam<ManifestKind> {
  protected:
    LazyChecksTest() : backup_(GetParam()) {
        fixture::BackupBuilder& b = backup_.builder();
        b.AddMissingFile("AppDomain-a", kSmsDb);
        fixture::SmsFixture sms;
        int64_t chat = sms.AddChat("+1 555-123-4567");
        sms.AddMessage(chat, "Hello", 599529600, 1);
        sms.AddAttachment((std::string("~/") + kAttachment).c_str(), "image/jpeg");
        sms.AddAttachment("~/Library/SMS/Attachments/ee/ee/gone.png", "image/png");
        EXPECT_TRUE(backup_.AddDatabase("HomeDomain", kSmsDb, sms.Sql()));
        b.AddFile("MediaDomain", kAttachment, "jpeg bytes");
        b.AddMissingFile("OtherDomain", kAttachment);
        b.AddMissingFile("MediaDomain", "Library/SMS/Attachments/ee/ee/gone.png");

        fixture::AddressBookFixture book = fixture::AddressBookFixture::Generated(3, 1);
        EXPECT_TRUE(backup_.AddDatabase("HomeDomain", kContactsDb, book.Sql()));
        b.AddMissingFile("AppDomain-b", kContactsDb);

        fixture::PhotosFixture photos;
        photos.AddAsset("DCIM/100APPLE", "IMG_0001.JPG");
        photos.AddAsset("PhotoStreamsData/1/100APPLE", "IMG_0002.JPG");
        photos.AddAsset("PhotoStreamsData/9/100APPLE", "IMG_0009.JPG");  // absent only
        EXPECT_TRUE(backup_.AddDatabase("CameraRollDomain", kPhotosDb, photos.Sql()));
        b.AddFile("CameraRollDomain", kRoll, fixture::PhotosFixture::JpegBytes(1500));
        b.AddMissingFile("OtherDomain", kRoll);
        b.AddMissingFile("OtherDomain", std::string("Old/") + kStream);
        b.AddFolder("OtherDomain", std::string("Folder/") + kStream);
        b.AddFile("CameraRollDomain", kStream, fixture::PhotosFixture::JpegBytes(2500));
        b.AddMissingFile("CameraRollDomain", "Media/PhotoStreamsData/9/100APPLE/IMG_0009.JPG");

        fixture::RecordingsFixture memos;
        memos.AddRecording(410000000, 65.9, (std::string("/var/mobile/") + kMemo).c_str(), "Talk");
        EXPECT_TRUE(backup_.AddDatabase("MediaDomain", kRecordingsDb, memos.Sql()));
        b.AddMissingFile("OtherDomain", std::string("Old/") + kMemo);
        b.AddFile("MediaDomain", kMemo, fixture::RecordingsFixture::AudioBytes(900));
        b.AddLink("MediaDomain", "Media/link", "Media/elsewhere");
        EXPECT_TRUE(b.Write());
    }

    fixture::DeviceBackup backup_;
};

TEST_P(LazyChecksTest, EveryListEqualsThatOfTestingEveryFileWhileReading) {
    ExpectSameLists(backup_.builder().BackupPath(), GetParam());
}

TEST_P(LazyChecksTest, RecordsWithoutFileNeverReachAList) {
    fixture::DevicePtr device = fixture::AnalyzedDevice(backup_.builder());
    const BackupManifest* manifest = Kind::ManifestOf(device.get());
    ASSERT_NE(manifest, nullptr);
    const std::vector<DatabasePath> sms = manifest->DatabasePaths(DatabaseKey::Sms);
    ASSERT_EQ(sms.size(), 1u);
    EXPECT_EQ(sms[0].path, backup_.StoredPath("HomeDomain", kSmsDb));
    EXPECT_EQ(manifest->FileIDs(DatabaseKey::Contact).size(), 1u);

    PlistPtr roll = fixture::ContentList(device.get(), CT_CAMERA_ROLL);
    std::vector<fixture::ListedFile> rollFiles = fixture::ListedFiles(roll.get());
    ASSERT_EQ(rollFiles.size(), 1u);
    EXPECT_EQ(rollFiles[0].path, backup_.StoredPath("CameraRollDomain", kRoll));
    PlistPtr others = fixture::ContentList(device.get(), CT_PHOTO);
    std::vector<fixture::ListedFile> otherFiles = fixture::ListedFiles(others.get());
    ASSERT_EQ(otherFiles.size(), 1u);
    EXPECT_EQ(otherFiles[0].path, backup_.StoredPath("CameraRollDomain", kStream));
    EXPECT_EQ(otherFiles[0].size, 2500u);
}

// The analysis tests no backup file: one that appears after it is found by the first list
// that needs it.
TEST_P(LazyChecksTest, TheAnalysisTestsNoFile) {
    const std::string stored =
        backup_.StoredPath("CameraRollDomain", "Media/PhotoStreamsData/9/100APPLE/IMG_0009.JPG");
    fixture::DevicePtr device = fixture::AnalyzedDevice(backup_.builder());
    std::filesystem::create_directories(std::filesystem::path(stored).parent_path());
    std::ofstream(stored, std::ios::binary) << fixture::PhotosFixture::JpegBytes(700);
    PlistPtr others = fixture::ContentList(device.get(), CT_PHOTO);
    EXPECT_EQ(fixture::ListedFiles(others.get()).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(BothManifests, LazyChecksTest, fixture::BothManifestKinds(),
                         fixture::ManifestKindName);

// The demo generator's backups, of both manifest kinds (a protected one reads as locked
// either way).
TEST(LazyChecksDemo, DemoBackupListsEqualThoseOfTestingEveryFileWhileReading) {
    fixture::TempDir home;
    ASSERT_TRUE(fixture::WriteDemoBackups(home.path()));
    int backups = 0;
    for (const auto& [folder, kind] : fixture::DemoBackups(home.path())) {
        ExpectSameLists(folder, kind);
        ++backups;
    }
    EXPECT_GE(backups, 2);
}

}  // namespace
