// The ninth operation: each kind's list says whether it is what the backup holds, so that
// a missing, a damaged and an undecryptable database never pass for an empty one.

#include <gtest/gtest.h>

#include <string>

#include "base/quarn_handles.h"
#include "fixture/address_book_fixture.h"
#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "fixture/call_history_fixture.h"
#include "fixture/notes_fixture.h"
#include "fixture/protected_backup.h"
#include "service/service.h"

namespace {

using fixture::ManifestKind;

int Status(BackupDevice* device, iDeviceContentType type) {
    DataRecoveryService* service = CreateDataRecoveryService();
    PlistPtr list(device != nullptr ? service->GetContentList(device, type) : nullptr);
    const int status = service->GetContentStatus(device, type);
    FreeiDeviceBackupService(service);
    return status;
}

class ContentStatus : public ::testing::TestWithParam<ManifestKind> {};

}  // namespace

TEST_P(ContentStatus, ReadAbsentAndDamagedDatabasesEachSaySo) {
    fixture::TempDir tmp;
    fixture::BackupBuilder backup(tmp.Path("backup"), GetParam());
    fixture::AddressBookFixture book;
    book.AddPerson(1, "Ann", nullptr, "Lee");
    ASSERT_TRUE(book.Write(tmp.Path("book.db")));
    backup.AddFileFromDisk("HomeDomain", "Library/AddressBook/AddressBook.sqlitedb",
                           tmp.Path("book.db"));
    // An empty but sound notes database reads as read.
    fixture::NotesFixture notes;
    ASSERT_TRUE(notes.Write(tmp.Path("notes.db")));
    backup.AddFileFromDisk("HomeDomain", "Library/Notes/notes.sqlite", tmp.Path("notes.db"));
    // Messages: bytes that are no database; calls: a sound one cut in half.
    backup.AddFile("HomeDomain", "Library/SMS/sms.db", std::string(8192, 'x'));
    fixture::CallHistoryStoreFixture calls;
    for (int i = 0; i < 400; ++i)
        calls.Add(fixture::StoreCall().Address("+4915123456789").Date(600000000 + i).Duration(i));
    ASSERT_TRUE(calls.Write(tmp.Path("calls.db")));
    const std::string bytes = fixture::ReadFile(tmp.Path("calls.db"));
    ASSERT_GT(bytes.size(), 8192u);
    backup.AddFile("HomeDomain", "Library/CallHistoryDB/CallHistory.storedata",
                   bytes.substr(0, bytes.size() / 2));
    ASSERT_TRUE(backup.Write());
    fixture::DevicePtr device = fixture::AnalyzedDevice(backup);

    EXPECT_EQ(Status(device.get(), CT_CONTACT), 0);
    EXPECT_EQ(Status(device.get(), CT_NOTE), 0);
    EXPECT_EQ(Status(device.get(), CT_SAFARI), 1);
    EXPECT_EQ(Status(device.get(), CT_VOICE_MEMO), 1);
    EXPECT_EQ(Status(device.get(), CT_SMS), 2);
    EXPECT_EQ(Status(device.get(), CT_SMS_ATTACHMENT), 2);
    EXPECT_EQ(Status(device.get(), CT_CALL_HISTORY), 2);
    // Asked again: the same answer.
    EXPECT_EQ(Status(device.get(), CT_CALL_HISTORY), 2);
    EXPECT_EQ(Status(device.get(), static_cast<iDeviceContentType>(11)), -1);
    EXPECT_EQ(Status(nullptr, CT_CONTACT), -1);
    fixture::DevicePtr listed = fixture::ListedDevice(backup.BackupPath(), GetParam());
    EXPECT_EQ(Status(listed.get(), CT_CONTACT), -1);  // not analysed
}

TEST_P(ContentStatus, AFileThatCannotBeDecryptedIsNotReadAsEmpty) {
    fixture::EncryptionOptions options;
    options.keylessFiles = {fixture::ProtectedBackup::kContactsPath};
    fixture::ProtectedBackup backup(GetParam(), options);
    ASSERT_TRUE(backup.ok());
    fixture::DevicePtr device = backup.Listed();
    DataRecoveryService* service = CreateDataRecoveryService();
    ASSERT_EQ(service->UnlockBackup(device.get(), backup.options().password.c_str()), 0);
    service->AnalyzeBackup(device.get());
    FreeiDeviceBackupService(service);
    EXPECT_EQ(Status(device.get(), CT_CONTACT), 3);
    EXPECT_EQ(Status(device.get(), CT_CAMERA_ROLL), 0);
    EXPECT_EQ(Status(device.get(), CT_CALL_HISTORY), 1);
}

INSTANTIATE_TEST_SUITE_P(BothManifests, ContentStatus,
                         ::testing::Values(ManifestKind::Db, ManifestKind::Mbdb));
