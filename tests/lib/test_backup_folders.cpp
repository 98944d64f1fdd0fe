// The backups of any folder (slot 6): a backup root, one backup given itself, and the layout
// that idevicebackup2 writes on Linux, read and analysed like any other backup.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fixture/backup_builder.h"
#include "fixture/call_history_fixture.h"
#include "fixture/idevicebackup2_layout.h"
#include "service/backup_analysis.h"
#include "service/backup_discovery.h"

namespace {

using fixture::BackupBuilder;
using fixture::ManifestKind;

struct ListFree {
    void operator()(BackupDevice* list) const { FreeBackupDevice(list); }
};
using ListPtr = std::unique_ptr<BackupDevice, ListFree>;

struct TreeFree {
    void operator()(void* tree) const { plist_free(static_cast<plist_t>(tree)); }
};
using TreePtr = std::unique_ptr<void, TreeFree>;

std::vector<std::string> Paths(const ListPtr& list) {
    std::vector<std::string> paths;
    for (const BackupDevice* d = list.get(); d != nullptr; d = d->next)
        paths.push_back(d->backupPath);
    return paths;
}

std::string Text(const char* field) {
    return field != nullptr ? field : "<null>";
}

class BackupFolders : public ::testing::TestWithParam<ManifestKind> {
  protected:
    ListPtr ListAt(const std::string& folder) {
        return ListPtr(GetBackupDeviceListAt(folder.c_str()));
    }

    fixture::TempDir tmp_;
};

}  // namespace

TEST(BackupFoldersTable, SlotSixListsAnyFolderAndSlotZeroStaysTheDefaultRoot) {
    DataRecoveryService* table = CreateDataRecoveryService();
    ASSERT_NE(table, nullptr);
    void* slots[6];
    std::memcpy(slots, table, sizeof slots);
    EXPECT_EQ(slots[5], reinterpret_cast<void*>(&GetBackupDeviceListAt));
    EXPECT_EQ(slots[0], reinterpret_cast<void*>(&GetBackupDeviceList));
    FreeiDeviceBackupService(table);

    // A backup elsewhere does not appear in the default root's list.
    fixture::TempDir tmp;
    fixture::ScopedHome home(tmp.Path("home"));
    ASSERT_TRUE(BackupBuilder(tmp.Path("elsewhere/one"), ManifestKind::Db).Write());
    EXPECT_EQ(GetBackupDeviceList(), nullptr);
    EXPECT_NE(ListPtr(GetBackupDeviceListAt(tmp.Path("elsewhere").c_str())), nullptr);
}

TEST_P(BackupFolders, RootListsEverySubfolderWithAManifest) {
    ASSERT_TRUE(BackupBuilder(tmp_.Path("root/first"), GetParam()).Write());
    ASSERT_TRUE(BackupBuilder(tmp_.Path("root/second"), ManifestKind::Mbdb).Write());
    ASSERT_TRUE(
        BackupBuilder(tmp_.Path("root/not-a-backup"), GetParam()).WithoutManifest().Write());
    ASSERT_TRUE(fixture::WriteFile(tmp_.Path("root/plain-file"), "x"));

    ListPtr list = ListAt(tmp_.Path("root"));
    std::vector<std::string> paths = Paths(list);
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths,
              (std::vector<std::string>{tmp_.Path("root/first/"), tmp_.Path("root/second/")}));
    for (const BackupDevice* d = list.get(); d != nullptr; d = d->next) {
        EXPECT_EQ(d->manifestKind, std::string(d->backupPath).find("second") != std::string::npos
                                       ? 0
                                       : static_cast<int>(GetParam()));
        EXPECT_EQ(d->manifest, nullptr);
    }
    // Trailing slashes name the same root and give the same paths.
    std::vector<std::string> again = Paths(ListAt(tmp_.Path("root") + "///"));
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, paths);
}

TEST_P(BackupFolders, ABackupFolderGivenItselfIsOneRecord) {
    BackupBuilder backup(tmp_.Path("only"), GetParam());
    backup.SetInfoPlist(fixture::PlistDict().SetString("Device Name", "Zoë's iPad"));
    ASSERT_TRUE(backup.Write());
    // A subfolder of a backup never counts as a second backup.
    ASSERT_TRUE(BackupBuilder(tmp_.Path("only/inner"), GetParam()).Write());
    for (const std::string& given : {tmp_.Path("only"), tmp_.Path("only/"), tmp_.Path("only//")}) {
        ListPtr list = ListAt(given);
        ASSERT_NE(list, nullptr) << given;
        EXPECT_EQ(Paths(list), std::vector<std::string>{tmp_.Path("only/")});
        EXPECT_EQ(Text(list->deviceName), "Zoë's iPad");
        EXPECT_EQ(list->manifestKind, static_cast<int>(GetParam()));
    }
}

TEST_P(BackupFolders, Idevicebackup2LayoutReadsLikeAnyBackup) {
    const std::string udid = "00008030-001A2B3C0E91802E";
    fixture::Idevicebackup2Layout layout(tmp_.Path("phone-backups"), udid, GetParam());
    fixture::CallHistoryStoreFixture calls;
    calls.Add(fixture::StoreCall().Address("5551234567").Date(599529600).Originated(1));
    calls.Add(fixture::StoreCall().Address("5559999999").Date(599529700));
    const std::string store = tmp_.Path("CallHistory.storedata");
    ASSERT_TRUE(calls.Write(store));
    layout.builder()
        .AddFolder("HomeDomain", "Library/CallHistoryDB")
        .AddFileFromDisk("HomeDomain", "Library/CallHistoryDB/CallHistory.storedata", store);
    ASSERT_TRUE(layout.Write());

    for (const std::string& given : {tmp_.Path("phone-backups"), layout.BackupPath()}) {
        ListPtr list = ListAt(given);
        ASSERT_NE(list, nullptr) << given;
        ASSERT_EQ(list->next, nullptr);
        const BackupDevice* d = list.get();
        EXPECT_EQ(Text(d->backupPath), layout.BackupPath());
        EXPECT_EQ(Text(d->deviceName), "Ann's iPhone");
        EXPECT_EQ(Text(d->productType), fixture::Idevicebackup2Layout::kProductType);
        EXPECT_EQ(Text(d->productVersion), fixture::Idevicebackup2Layout::kProductVersion);
        EXPECT_EQ(Text(d->serialNumber), fixture::Idevicebackup2Layout::kSerialNumber);
        EXPECT_EQ(Text(d->uniqueIdentifier), udid);
        EXPECT_EQ(d->productName, nullptr);
        EXPECT_EQ(std::string(Text(d->lastBackupDate)).size(), 19u);
        EXPECT_EQ(d->isEncrypted, 0);
        EXPECT_EQ(d->manifestKind, static_cast<int>(GetParam()));
    }

    ListPtr list = ListAt(tmp_.Path("phone-backups"));
    EXPECT_EQ(AnalyzeBackup(list.get()), 1);
    TreePtr callList(GetContentList(list.get(), CT_CALL_HISTORY));
    ASSERT_NE(callList, nullptr);
    EXPECT_EQ(plist_array_get_size(static_cast<plist_t>(callList.get())), 2u);
}

TEST_P(BackupFolders, NoBackupGivesNull) {
    ASSERT_TRUE(fixture::MakeDirs(tmp_.Path("empty")));
    ASSERT_TRUE(fixture::WriteFile(tmp_.Path("file"), "x"));
    ASSERT_TRUE(BackupBuilder(tmp_.Path("info-only"), GetParam())
                    .WithoutManifest()
                    .SetInfoPlist(fixture::PlistDict().SetString("Device Name", "x"))
                    .Write());
    for (const std::string& folder : {std::string(), tmp_.Path("empty"), tmp_.Path("file"),
                                      tmp_.Path("missing"), tmp_.Path("info-only")}) {
        EXPECT_EQ(ListAt(folder), nullptr) << folder;
    }
    EXPECT_EQ(GetBackupDeviceListAt(nullptr), nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothManifests, BackupFolders,
                         ::testing::Values(ManifestKind::Db, ManifestKind::Mbdb));
