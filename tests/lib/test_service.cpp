// The service table and the backup-device record: slots, analysis (readers, extractors and
// their shared contacts reference), content-list dispatch and its null rules, release.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "base/quarn_handles.h"
#include "fixture/address_book_fixture.h"
#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "fixture/plist_text.h"
#include "kinds/calendar.h"
#include "kinds/call_history.h"
#include "kinds/contact.h"
#include "kinds/history.h"
#include "kinds/note.h"
#include "kinds/photo.h"
#include "kinds/recording.h"
#include "kinds/sms.h"
#include "kinds/sms_attachment.h"
#include "manifest/manifest_db.h"
#include "manifest/mbdb.h"
#include "service/backup_analysis.h"
#include "service/backup_discovery.h"
#include "service/backup_files.h"
#include "service/backup_unlock.h"
#include "service/content_status.h"
#include "service/database_recovery.h"
#include "service/service.h"

namespace {

using fixture::BackupBuilder;
using fixture::ManifestKind;
using fixture::XmlText;

bool NullOrEmptyArray(plist_t list) {
    return list == nullptr ||
           (plist_get_node_type(list) == PLIST_ARRAY && plist_array_get_size(list) == 0);
}

void ExpectAnalysed(const BackupDevice* d) {
    if (d->manifestKind == 1) {
        EXPECT_NE(dynamic_cast<ManifestDb*>(d->manifest), nullptr);
    } else {
        EXPECT_NE(dynamic_cast<Mbdb*>(d->manifest), nullptr);
    }
    ASSERT_NE(d->callHistory, nullptr);
    ASSERT_NE(d->contact, nullptr);
    ASSERT_NE(d->sms, nullptr);
    EXPECT_NE(d->smsAttachment, nullptr);
    EXPECT_NE(d->note, nullptr);
    EXPECT_NE(d->history, nullptr);
    EXPECT_NE(d->calendar, nullptr);
    EXPECT_NE(d->recording, nullptr);
    EXPECT_NE(d->photo, nullptr);
    EXPECT_EQ(d->callHistory->contact, d->contact);
    EXPECT_EQ(d->sms->contact, d->contact);
}

std::string OwnFolder() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    std::string exe(path, static_cast<size_t>(n));
    return exe.substr(0, exe.find_last_of('/'));
}

}  // namespace

TEST(ServiceTable, SlotsInInterfaceOrder) {
    DataRecoveryService* first = CreateDataRecoveryService();
    DataRecoveryService* second = CreateDataRecoveryService();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // The first four slots keep the places callers built for a four-slot table rely on.
    void* slots[12];
    static_assert(sizeof slots == sizeof(DataRecoveryService), "twelve pointer slots");
    std::memcpy(slots, first, sizeof slots);
    EXPECT_EQ(slots[0], reinterpret_cast<void*>(&GetBackupDeviceList));
    EXPECT_EQ(slots[1], reinterpret_cast<void*>(&FreeBackupDevice));
    EXPECT_EQ(slots[2], reinterpret_cast<void*>(&AnalyzeBackup));
    EXPECT_EQ(slots[3], reinterpret_cast<void*>(&GetContentList));
    EXPECT_EQ(slots[4], reinterpret_cast<void*>(&UnlockBackup));
    EXPECT_EQ(slots[6], reinterpret_cast<void*>(&RecoverDatabaseRecords));
    EXPECT_EQ(slots[7], reinterpret_cast<void*>(&GetDeletedContentList));
    EXPECT_EQ(slots[8], reinterpret_cast<void*>(&GetContentStatus));
    EXPECT_EQ(slots[9], reinterpret_cast<void*>(&GetBackupFileList));
    EXPECT_EQ(slots[10], reinterpret_cast<void*>(&ExtractBackupFile));
    EXPECT_EQ(slots[11], reinterpret_cast<void*>(&StreamContentList));
    FreeiDeviceBackupService(first);
    FreeiDeviceBackupService(second);
    FreeiDeviceBackupService(nullptr);
}

TEST(ServiceTable, LibraryExportsOnlyTheFactoryAndTheCallsBesideTheTable) {
    const std::string library = OwnFolder() + "/libquarn.so";
    if (access(library.c_str(), R_OK) != 0) GTEST_SKIP() << "libquarn.so not built beside tests";
    std::unique_ptr<FILE, int (*)(FILE*)> nm(
        popen(("nm -D --defined-only '" + library + "' 2>/dev/null").c_str(), "r"), &pclose);
    ASSERT_TRUE(nm);
    std::set<std::string> names;
    char line[1024];
    while (fgets(line, sizeof line, nm.get()) != nullptr) {
        char address[64], type[8], name[900];
        if (std::sscanf(line, "%63s %7s %899s", address, type, name) == 3) names.insert(name);
    }
    EXPECT_EQ(names, (std::set<std::string>{"CreateDataRecoveryService", "FreeiDeviceBackupService",
                                            "RemovePrivateFolders", "OpenPlainFile"}));
}

TEST(BackupRecord, ListedRecordHasNoContent) {
    fixture::DevicePtr device = fixture::ListedDevice("/nonexistent/", ManifestKind::Db);
    for (int type = -1; type <= 11; ++type) {
        EXPECT_EQ(GetContentList(device.get(), static_cast<iDeviceContentType>(type)), nullptr);
    }
    EXPECT_EQ(GetContentList(nullptr, CT_CONTACT), nullptr);
    EXPECT_EQ(AnalyzeBackup(nullptr), 0);
    FreeBackupDevice(nullptr);
}

TEST(BackupRecord, AnalysisCreatesReaderAndExtractorsForBothKinds) {
    fixture::TempDir tmp;
    for (ManifestKind kind : {ManifestKind::Db, ManifestKind::Mbdb}) {
        BackupBuilder backup(tmp.Path(kind == ManifestKind::Db ? "db" : "mbdb"), kind);
        backup.AddFile("HomeDomain", "Library/Notes/other.txt", "x");
        ASSERT_TRUE(backup.Write());
        int result = -1;
        fixture::DevicePtr device = fixture::AnalyzedDevice(backup, &result);
        EXPECT_EQ(result, 1);
        ExpectAnalysed(device.get());
    }
}

// Extractors exist before the manifest is read, so a backup whose manifest is missing or
// damaged still answers every request, with nothing.
TEST(BackupRecord, UnreadableManifestStillAnswersEveryKind) {
    fixture::TempDir tmp;
    BackupBuilder noFiles(tmp.Path("no-files"), ManifestKind::Db);
    ASSERT_TRUE(noFiles.WithoutFilesTable().Write());
    BackupBuilder badSignature(tmp.Path("bad-signature"), ManifestKind::Mbdb);
    ASSERT_TRUE(badSignature.SetMbdbBytes(std::string("mbdb\x04\x00", 6)).Write());
    const std::pair<std::string, ManifestKind> backups[] = {
        {tmp.Path("missing") + "/", ManifestKind::Db},
        {tmp.Path("missing") + "/", ManifestKind::Mbdb},
        {noFiles.BackupPath(), ManifestKind::Db},
        {badSignature.BackupPath(), ManifestKind::Mbdb},
    };
    for (const auto& backup : backups) {
        int result = -1;
        fixture::DevicePtr device = fixture::AnalyzedDevice(backup.first, backup.second, &result);
        EXPECT_EQ(result, 0) << backup.first;
        ExpectAnalysed(device.get());
        for (int type = CT_CALL_HISTORY; type <= CT_PHOTO; ++type) {
            PlistPtr list(GetContentList(device.get(), static_cast<iDeviceContentType>(type)));
            EXPECT_TRUE(NullOrEmptyArray(list.get())) << backup.first << " type " << type;
        }
        EXPECT_EQ(GetContentList(device.get(), static_cast<iDeviceContentType>(11)), nullptr);
        EXPECT_EQ(GetContentList(device.get(), static_cast<iDeviceContentType>(-1)), nullptr);
    }
}

// A second analysis replaces the first one's objects (the sanitizer build checks that the
// old ones are released) and reads the backup afresh.
TEST(BackupRecord, SecondAnalysisStartsAfresh) {
    fixture::TempDir tmp;
    BackupBuilder backup(tmp.Path("b"), ManifestKind::Db);
    fixture::DevicePtr device = fixture::AnalyzedDevice(backup.BackupPath(), ManifestKind::Db);
    PlistPtr before(GetContentList(device.get(), CT_CONTACT));
    EXPECT_TRUE(NullOrEmptyArray(before.get()));

    const std::string book = tmp.Path("AddressBook.sqlitedb");
    fixture::AddressBookFixture contacts;
    contacts.AddPerson(1, "Ann", nullptr, "Lee");
    contacts.AddValue(1, "_$!<Mobile>!$_", "555-1234");
    ASSERT_TRUE(contacts.Write(book));
    ASSERT_TRUE(
        backup.AddFileFromDisk("HomeDomain", "Library/AddressBook/AddressBook.sqlitedb", book)
            .Write());
    EXPECT_EQ(AnalyzeBackup(device.get()), 1);
    ExpectAnalysed(device.get());
    PlistPtr after(GetContentList(device.get(), CT_CONTACT));
    ASSERT_TRUE(after);
    EXPECT_EQ(plist_array_get_size(after.get()), 1u);
}

TEST(BackupRecord, EachRequestReturnsAnIndependentTree) {
    fixture::TempDir tmp;
    const std::string book = tmp.Path("AddressBook.sqlitedb");
    ASSERT_TRUE(fixture::AddressBookFixture::Generated(3, 2).Write(book));
    BackupBuilder backup(tmp.Path("b"), ManifestKind::Db);
    ASSERT_TRUE(
        backup.AddFileFromDisk("HomeDomain", "Library/AddressBook/AddressBook.sqlitedb", book)
            .Write());
    fixture::DevicePtr device = fixture::AnalyzedDevice(backup);
    PlistPtr first(GetContentList(device.get(), CT_CONTACT));
    PlistPtr second(GetContentList(device.get(), CT_CONTACT));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(plist_array_get_size(first.get()), 3u);
    const std::string firstXml = XmlText(first.get());
    first.reset();
    EXPECT_EQ(XmlText(second.get()), firstXml);
}

// Freeing a listed (never analysed) record, an analysed one and a whole discovered list
// with strings from both property lists; the sanitizer build checks for leaks and double
// frees.
TEST(BackupRecord, FreeReleasesWholeLists) {
    fixture::TempDir tmp;
    fixture::ScopedHome home(tmp.path());
    fixture::PlistDict lockdown;
    lockdown.SetString("DeviceName", "Phone").SetString("SerialNumber", "S1");
    for (const char* name : {"one", "two", "three"}) {
        ASSERT_TRUE(BackupBuilder(home.BackupRoot() + "/" + name, ManifestKind::Db)
                        .SetInfoPlist(fixture::PlistDict()
                                          .SetString("Product Name", "iPhone")
                                          .SetDate("Last Backup Date", 100))
                        .SetManifestPlist(fixture::PlistDict().SetDict("Lockdown", lockdown))
                        .Write());
    }
    BackupDevice* list = GetBackupDeviceList();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->next, nullptr);
    ASSERT_NE(list->next->next, nullptr);
    EXPECT_EQ(list->next->next->next, nullptr);
    EXPECT_STREQ(list->deviceName, "Phone");
    EXPECT_EQ(AnalyzeBackup(list->next), 1);
    FreeBackupDevice(list);

    fixture::ListedDevice(tmp.path() + "/", ManifestKind::Mbdb).reset();
}
