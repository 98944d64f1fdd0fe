// Discovery of backups under a temporary $HOME: which folders are listed, in which order,
// and what their Info.plist and Manifest.plist contribute, including damaged ones.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "fixture/backup_builder.h"
#include "fixture/unprivileged_run.h"
#include "service/backup_analysis.h"
#include "service/backup_discovery.h"

namespace {

using fixture::BackupBuilder;
using fixture::ManifestKind;
using fixture::PlistDict;
using fixture::PlistFormat;

const char kBerlin[] = "CET-1CEST,M3.5.0,M10.5.0/3";

struct ListFree {
    void operator()(BackupDevice* list) const { FreeBackupDevice(list); }
};
using ListPtr = std::unique_ptr<BackupDevice, ListFree>;

std::vector<const BackupDevice*> Records(const ListPtr& list) {
    std::vector<const BackupDevice*> records;
    for (const BackupDevice* d = list.get(); d != nullptr; d = d->next) records.push_back(d);
    return records;
}

std::string Text(const char* field) {
    return field != nullptr ? field : "<null>";
}

// Directory entries of the folder in the order the system lists them.
std::vector<std::string> ListingOrder(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (struct dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

// Every path below root with its type, size and modification time.
using Snapshot = std::map<std::string, std::tuple<unsigned, long long, long long, long>>;
void TakeSnapshot(const std::string& path, Snapshot& out) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return;
    out[path] =
        std::make_tuple(static_cast<unsigned>(info.st_mode), static_cast<long long>(info.st_size),
                        static_cast<long long>(info.st_mtim.tv_sec), info.st_mtim.tv_nsec);
    if (!S_ISDIR(info.st_mode)) return;
    for (const std::string& name : ListingOrder(path)) TakeSnapshot(path + "/" + name, out);
}

class Discovery : public ::testing::Test {
  protected:
    Discovery() : home_(tmp_.path()), root_(home_.BackupRoot()) {}

    BackupBuilder Backup(const std::string& name, ManifestKind kind = ManifestKind::Db) {
        return BackupBuilder(root_ + "/" + name, kind);
    }

    ListPtr List() { return ListPtr(GetBackupDeviceList()); }

    fixture::TempDir tmp_;
    fixture::ScopedHome home_;
    std::string root_;
};

PlistDict FullInfo() {
    PlistDict info;
    info.SetString("Device Name", "Ann's iPhone")
        .SetDate("Last Backup Date", fixture::Seconds2001(2019, 8, 14, 10, 20, 30))
        .SetString("Serial Number", "C39XK0QJKPFT")
        .SetString("Product Name", "iPhone 7")
        .SetString("Product Type", "iPhone9,3")
        .SetString("Product Version", "12.4")
        .SetString("Unique Identifier", "00008020-0011");
    return info;
}

PlistDict Lockdown() {
    PlistDict lockdown;
    lockdown.SetString("DeviceName", "Lockdown name")
        .SetString("SerialNumber", "LOCKSERIAL")
        .SetString("ProductType", "iPhone4,1")
        .SetString("UniqueDeviceID", "lockdown-udid")
        .SetString("ProductVersion", "6.1.3");
    return lockdown;
}

}  // namespace

TEST_F(Discovery, NoBackupRootGivesNull) {
    EXPECT_EQ(List(), nullptr);
}

TEST_F(Discovery, FoldersWithoutManifestAreNotListed) {
    ASSERT_TRUE(fixture::MakeDirs(root_ + "/empty"));
    ASSERT_TRUE(fixture::WriteFile(root_ + "/plain-file", "x"));
    ASSERT_TRUE(Backup("info-only").SetInfoPlist(FullInfo()).WithoutManifest().Write());
    ASSERT_EQ(symlink((root_ + "/gone").c_str(), (root_ + "/dangling").c_str()), 0);
    ASSERT_TRUE(fixture::WriteFile(tmp_.Path("Manifest.db"), "x"));
    ASSERT_EQ(symlink(tmp_.Path("Manifest.db").c_str(), (root_ + "/link-to-file").c_str()), 0);
    EXPECT_EQ(List(), nullptr);
}

TEST_F(Discovery, ListsInFolderOrderWithKindAndPath) {
    ASSERT_TRUE(Backup("aaa", ManifestKind::Mbdb).Write());
    ASSERT_TRUE(Backup("bbb", ManifestKind::Db).Write());
    BackupBuilder both = Backup("ccc", ManifestKind::Db);
    ASSERT_TRUE(both.Write());
    ASSERT_TRUE(fixture::WriteFile(both.BackupPath() + "Manifest.mbdb", "mbdb\x05"));
    ASSERT_TRUE(Backup("real", ManifestKind::Db).Write());
    ASSERT_EQ(symlink((root_ + "/real").c_str(), (root_ + "/linked").c_str()), 0);

    const std::map<std::string, int> kinds = {
        {"aaa", 0}, {"bbb", 1}, {"ccc", 0}, {"real", 1}, {"linked", 1}};
    std::vector<std::string> expected;
    for (const std::string& name : ListingOrder(root_)) {
        if (kinds.count(name) != 0) expected.push_back(name);
    }
    ListPtr list = List();
    std::vector<std::string> listed;
    for (const BackupDevice* d : Records(list)) {
        std::string path = Text(d->backupPath);
        ASSERT_EQ(path.substr(0, root_.size() + 1), root_ + "/");
        ASSERT_EQ(path.back(), '/');
        std::string name = path.substr(root_.size() + 1, path.size() - root_.size() - 2);
        listed.push_back(name);
        EXPECT_EQ(d->manifestKind, kinds.at(name)) << name;
        EXPECT_EQ(d->manifest, nullptr);
        EXPECT_EQ(d->contact, nullptr);
        EXPECT_EQ(d->isEncrypted, 0);
        EXPECT_EQ(d->deviceName, nullptr);
    }
    EXPECT_EQ(listed, expected);
}

TEST_F(Discovery, InfoPlistFieldsInXmlAndBinary) {
    fixture::ScopedTimeZone zone(kBerlin);
    PlistDict winter = FullInfo();
    winter.SetDate("Last Backup Date", fixture::Seconds2001(2019, 1, 14, 10, 20, 30));
    ASSERT_TRUE(Backup("xml").SetInfoPlist(FullInfo(), PlistFormat::Xml).Write());
    ASSERT_TRUE(Backup("bin").SetInfoPlist(FullInfo(), PlistFormat::Binary).Write());
    ASSERT_TRUE(Backup("winter").SetInfoPlist(winter, PlistFormat::Binary).Write());
    ListPtr list = List();
    ASSERT_EQ(Records(list).size(), 3u);
    for (const BackupDevice* d : Records(list)) {
        const bool isWinter = Text(d->backupPath).find("/winter/") != std::string::npos;
        EXPECT_EQ(Text(d->lastBackupDate),
                  isWinter ? "2019-01-14 11:20:30" : "2019-08-14 12:20:30");
        EXPECT_EQ(Text(d->deviceName), "Ann's iPhone");
        EXPECT_EQ(Text(d->serialNumber), "C39XK0QJKPFT");
        EXPECT_EQ(Text(d->productName), "iPhone 7");
        EXPECT_EQ(Text(d->productType), "iPhone9,3");
        EXPECT_EQ(Text(d->productVersion), "12.4");
        EXPECT_EQ(Text(d->uniqueIdentifier), "00008020-0011");
    }
}

TEST_F(Discovery, ManifestPlistFillsWhatInfoPlistLacks) {
    fixture::ScopedTimeZone zone(kBerlin);
    PlistDict manifest;
    manifest.SetDict("Lockdown", Lockdown())
        .SetDate("Date", fixture::Seconds2001(2013, 6, 1, 8, 0, 0))
        .SetBool("IsEncrypted", true);
    PlistDict partial;
    partial.SetString("Device Name", "").SetString("Serial Number", "INFOSERIAL");
    ASSERT_TRUE(Backup("a").SetInfoPlist(partial).SetManifestPlist(manifest).Write());
    ListPtr list = List();
    ASSERT_EQ(Records(list).size(), 1u);
    const BackupDevice* d = list.get();
    EXPECT_EQ(Text(d->deviceName), "Lockdown name");
    EXPECT_EQ(Text(d->serialNumber), "INFOSERIAL");
    EXPECT_EQ(Text(d->productType), "iPhone4,1");
    EXPECT_EQ(Text(d->productVersion), "6.1.3");
    EXPECT_EQ(Text(d->uniqueIdentifier), "lockdown-udid");
    EXPECT_EQ(d->productName, nullptr);
    EXPECT_EQ(Text(d->lastBackupDate), "2013-06-01 10:00:00");
    EXPECT_EQ(d->isEncrypted, 1);
}

TEST_F(Discovery, ManifestPlistNeverOverridesInfoPlist) {
    PlistDict manifest;
    manifest.SetDict("Lockdown", Lockdown()).SetDate("Date", 0).SetBool("IsEncrypted", false);
    ASSERT_TRUE(Backup("a", ManifestKind::Mbdb)
                    .SetInfoPlist(FullInfo(), PlistFormat::Binary)
                    .SetManifestPlist(manifest, PlistFormat::Binary)
                    .Write());
    ListPtr list = List();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Text(list->deviceName), "Ann's iPhone");
    EXPECT_EQ(Text(list->productType), "iPhone9,3");
    EXPECT_NE(Text(list->lastBackupDate).substr(0, 4), "2001");
    EXPECT_EQ(list->isEncrypted, 0);
}

TEST_F(Discovery, WithoutInfoPlistDateComesFromManifest) {
    fixture::ScopedTimeZone zone("UTC0");
    PlistDict manifest;
    manifest.SetDate("Date", fixture::Seconds2001(2016, 2, 29, 23, 59, 59));
    ASSERT_TRUE(Backup("a").SetManifestPlist(manifest, PlistFormat::Binary).Write());
    ListPtr list = List();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->productName, nullptr);
    EXPECT_EQ(list->deviceName, nullptr);
    EXPECT_EQ(Text(list->lastBackupDate), "2016-02-29 23:59:59");
    EXPECT_EQ(list->isEncrypted, 0);
}

TEST_F(Discovery, DamagedPropertyListsGiveNullFields) {
    std::string binary = FullInfo().Serialize(PlistFormat::Binary);
    PlistDict wrongTypes;
    wrongTypes.SetInt("Device Name", 7)
        .SetString("Last Backup Date", "yesterday")
        .SetData("Serial Number", "\x01\x02")
        .SetDict("Product Name", PlistDict());
    PlistDict wrongManifest;
    wrongManifest.SetString("IsEncrypted", "true").SetInt("Date", 5).SetString("Lockdown", "x");
    PlistDict lockdownTypes;
    lockdownTypes.SetDict("Lockdown", PlistDict().SetBool("DeviceName", true));
    const std::string array =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array>"
        "<string>a</string></array></plist>";
    ASSERT_TRUE(Backup("garbage")
                    .SetInfoPlistBytes("\xff\xfe garbage")
                    .SetManifestPlistBytes("bplist00xyz")
                    .Write());
    ASSERT_TRUE(Backup("cut").SetInfoPlistBytes(binary.substr(0, binary.size() / 2)).Write());
    ASSERT_TRUE(Backup("empty").SetInfoPlistBytes("").SetManifestPlistBytes("").Write());
    ASSERT_TRUE(Backup("types").SetInfoPlist(wrongTypes).SetManifestPlist(wrongManifest).Write());
    ASSERT_TRUE(Backup("lockdown").SetManifestPlist(lockdownTypes).Write());
    ASSERT_TRUE(Backup("array").SetInfoPlistBytes(array).SetManifestPlistBytes(array).Write());
    ListPtr list = List();
    ASSERT_EQ(Records(list).size(), 6u);
    for (const BackupDevice* d : Records(list)) {
        const std::string path = Text(d->backupPath);
        EXPECT_EQ(d->deviceName, nullptr) << path;
        EXPECT_EQ(d->lastBackupDate, nullptr) << path;
        EXPECT_EQ(d->serialNumber, nullptr) << path;
        EXPECT_EQ(d->productName, nullptr) << path;
        EXPECT_EQ(d->productType, nullptr) << path;
        EXPECT_EQ(d->productVersion, nullptr) << path;
        EXPECT_EQ(d->uniqueIdentifier, nullptr) << path;
        EXPECT_EQ(d->isEncrypted, 0) << path;
    }
}

// Permissions do not bind root: the check runs as an unprivileged user.
TEST_F(Discovery, UnreadableRootGivesNull) {
    ASSERT_TRUE(Backup("a").Write());
    const fixture::UnprivilegedResult result = fixture::RunUnprivileged(tmp_.path(), [this] {
        if (chmod(root_.c_str(), 0) != 0) return false;
        const bool none = List() == nullptr;
        chmod(root_.c_str(), 0755);
        return none;
    });
    if (result == fixture::UnprivilegedResult::NoUser) GTEST_SKIP() << "no unprivileged user";
    EXPECT_EQ(result, fixture::UnprivilegedResult::Passed) << "an unreadable root gave a list";
}

TEST_F(Discovery, ListingLeavesTheRootUntouched) {
    ASSERT_TRUE(Backup("a", ManifestKind::Mbdb).SetInfoPlist(FullInfo()).Write());
    ASSERT_TRUE(Backup("b")
                    .SetInfoPlist(FullInfo(), PlistFormat::Binary)
                    .SetManifestPlist(PlistDict().SetDict("Lockdown", Lockdown()))
                    .AddFile("HomeDomain", "Library/SMS/sms.db", "data")
                    .Write());
    ASSERT_TRUE(fixture::MakeDirs(root_ + "/c"));
    ASSERT_TRUE(fixture::WriteFile(root_ + "/note.txt", "x"));
    Snapshot before;
    TakeSnapshot(root_, before);
    ListPtr list = List();
    EXPECT_EQ(Records(list).size(), 2u);
    Snapshot after;
    TakeSnapshot(root_, after);
    EXPECT_EQ(before, after);
}
