// Every file of a backup through slots 10 and 11: each manifest record listed with its
// fields, plain and protected, in both manifest kinds; extraction gives the original
// bytes and time, never replaces anything (a planted link included) and leaves nothing
// behind when it fails; the manifest itself comes out readable.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "base/quarn_handles.h"
#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "fixture/protected_backup.h"
#include "service/service.h"

namespace {

using fixture::FileEntry;
using fixture::ManifestKind;

struct Service {
    Service() : table(CreateDataRecoveryService()) {}
    ~Service() { FreeiDeviceBackupService(table); }
    DataRecoveryService* operator->() const { return table; }
    DataRecoveryService* table;
};

std::string Text(plist_t dict, const char* key) {
    plist_t node = plist_dict_get_item(dict, key);
    if (node == nullptr || plist_get_node_type(node) != PLIST_STRING) return "<none>";
    char* raw = nullptr;
    plist_get_string_val(node, &raw);
    MallocText owned(raw);
    return raw != nullptr ? raw : "";
}

uint64_t Number(plist_t dict, const char* key) {
    plist_t node = plist_dict_get_item(dict, key);
    uint64_t value = UINT64_MAX;
    if (node != nullptr && plist_get_node_type(node) == PLIST_UINT)
        plist_get_uint_val(node, &value);
    return value;
}

// The list by "domain-path".
std::map<std::string, plist_t> ByPath(plist_t list) {
    std::map<std::string, plist_t> found;
    for (uint32_t i = 0; list != nullptr && i < plist_array_get_size(list); ++i) {
        plist_t dict = plist_array_get_item(list, i);
        found[Text(dict, "domain") + "-" + Text(dict, "path")] = dict;
    }
    return found;
}

int64_t ModifiedTime(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_mtime) : -1;
}

size_t EntriesIn(const std::string& folder) {
    size_t count = 0;
    std::unique_ptr<FILE, int (*)(FILE*)> ls(popen(("ls -A '" + folder + "'").c_str(), "r"),
                                             &pclose);
    char line[4096];
    while (ls && fgets(line, sizeof line, ls.get()) != nullptr) ++count;
    return count;
}

class BackupFiles : public ::testing::TestWithParam<ManifestKind> {
  protected:
    void SetUp() override {
        fixture::BackupBuilder builder(tmp_.Path("backup"), GetParam());
        builder.SetManifestPlist(fixture::PlistDict().SetBool("IsEncrypted", false));
        FileEntry photo;
        photo.domain = "CameraRollDomain";
        photo.relativePath = "Media/DCIM/100APPLE/IMG_4711.JPG";
        photo.contents = std::string("picture bytes\0\x01\x02", 16);
        photo.modified = 1731252000;  // 2024-11-10 15:20:00 UTC
        builder.Add(photo);
        builder.AddFolder("AppDomain-com.example.chat", "Documents");
        builder.AddFile("AppDomain-com.example.chat", "Documents/chat.sqlite", "chat db");
        builder.AddLink("HomeDomain", "Library/link", "/var/mobile/elsewhere");
        builder.AddMissingFile("HomeDomain", "Library/gone.txt");
        ASSERT_TRUE(builder.Write());
        device_ = fixture::AnalyzedDevice(builder);
        photoId_ = photo.Id();
        photoBytes_ = photo.contents;
        folderId_ = fixture::FileIdFor("AppDomain-com.example.chat", "Documents");
        missingId_ = fixture::FileIdFor("HomeDomain", "Library/gone.txt");
        ASSERT_TRUE(fixture::MakeDirs(tmp_.Path("out")));
    }

    fixture::ScopedTimeZone zone_{"CET-1CEST,M3.5.0,M10.5.0/3"};
    fixture::TempDir tmp_;
    fixture::DevicePtr device_;
    Service service_;
    std::string photoId_, photoBytes_, folderId_, missingId_;
};

}  // namespace

TEST_P(BackupFiles, EveryRecordIsListedWithItsFields) {
    PlistPtr list(service_->GetBackupFileList(device_.get()));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(plist_array_get_size(list.get()), 5u);
    std::map<std::string, plist_t> files = ByPath(list.get());
    plist_t photo = files["CameraRollDomain-Media/DCIM/100APPLE/IMG_4711.JPG"];
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(Text(photo, "file_id"), photoId_);
    EXPECT_EQ(Text(photo, "kind"), "file");
    EXPECT_EQ(Number(photo, "size"), 16u);
    EXPECT_EQ(Text(photo, "modified"), "2024-11-10T16:20:00+01:00");
    EXPECT_EQ(plist_dict_get_item(photo, "protection"), nullptr);
    EXPECT_EQ(Text(files["AppDomain-com.example.chat-Documents"], "kind"), "folder");
    EXPECT_EQ(Text(files["HomeDomain-Library/link"], "kind"), "link");
    // A record whose file the backup lacks is still a record of the manifest.
    EXPECT_EQ(Text(files["HomeDomain-Library/gone.txt"], "file_id"), missingId_);
}

TEST_P(BackupFiles, ExtractionGivesTheBytesAndTimeAndNeverReplaces) {
    const std::string target = tmp_.Path("out/IMG_4711.JPG");
    ASSERT_EQ(service_->ExtractBackupFile(device_.get(), photoId_.c_str(), target.c_str()), 0);
    EXPECT_EQ(fixture::ReadFile(target), photoBytes_);
    EXPECT_EQ(ModifiedTime(target), 1731252000);
    // The second time the name is taken: the first copy stays as it was.
    ASSERT_TRUE(fixture::WriteFile(target, "mine"));
    EXPECT_EQ(service_->ExtractBackupFile(device_.get(), photoId_.c_str(), target.c_str()), 3);
    EXPECT_EQ(fixture::ReadFile(target), "mine");
    EXPECT_EQ(EntriesIn(tmp_.Path("out")), 1u);
}

TEST_P(BackupFiles, ExtractionAnswersEachFailure) {
    const std::string out = tmp_.Path("out");
    ASSERT_EQ(symlink(tmp_.Path("victim").c_str(), (out + "/planted").c_str()), 0);
    struct Case {
        std::string id;
        std::string destination;
        int expected;
    } cases[] = {
        {"0000000000000000000000000000000000000000", out + "/a", 1},
        {"../" + photoId_, out + "/a", 1},
        {folderId_, out + "/a", 2},
        {missingId_, out + "/a", 2},
        {photoId_, out + "/planted", 3},
        {photoId_, tmp_.Path("no-such-folder/a"), 3},
        {photoId_, out + "/..", 3},
        {photoId_, "", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(service_->ExtractBackupFile(device_.get(), c.id.c_str(), c.destination.c_str()),
                  c.expected)
            << c.id << " to " << c.destination;
    }
    EXPECT_EQ(service_->ExtractBackupFile(nullptr, photoId_.c_str(), (out + "/a").c_str()), 1);
    EXPECT_EQ(service_->ExtractBackupFile(device_.get(), nullptr, (out + "/a").c_str()), 1);
    // Nothing but the planted link, and nothing through it.
    EXPECT_EQ(EntriesIn(out), 1u);
    EXPECT_NE(access(tmp_.Path("victim").c_str(), F_OK), 0);
}

TEST_P(BackupFiles, TheManifestItselfComesOut) {
    const bool db = GetParam() == ManifestKind::Db;
    const std::string name = db ? "Manifest.db" : "Manifest.mbdb";
    const std::string target = tmp_.Path("out/" + name);
    ASSERT_EQ(service_->ExtractBackupFile(device_.get(), name.c_str(), target.c_str()), 0);
    EXPECT_EQ(fixture::ReadFile(target), fixture::ReadFile(tmp_.Path("backup/" + name)));
    const std::string other = db ? "Manifest.mbdb" : "Manifest.db";
    EXPECT_EQ(
        service_->ExtractBackupFile(device_.get(), other.c_str(), tmp_.Path("out/other").c_str()),
        1);
}

TEST_P(BackupFiles, UnanalysedOrLockedGivesNoList) {
    EXPECT_EQ(service_->GetBackupFileList(nullptr), nullptr);
    fixture::DevicePtr listed = fixture::ListedDevice(tmp_.Path("backup") + "/", GetParam());
    EXPECT_EQ(service_->GetBackupFileList(listed.get()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothManifests, BackupFiles,
                         ::testing::Values(ManifestKind::Mbdb, ManifestKind::Db));

namespace {

class ProtectedBackupFiles : public ::testing::TestWithParam<ManifestKind> {
  protected:
    ProtectedBackupFiles() : backup_(GetParam()) {}

    void SetUp() override {
        ASSERT_TRUE(backup_.ok());
        ASSERT_TRUE(fixture::MakeDirs(tmp_.Path("out")));
    }

    fixture::TempDir tmp_;
    fixture::ProtectedBackup backup_;
    Service service_;
};

}  // namespace

// The unlocked list equals the plain backup's but for the protection classes, and every
// file extracts to the plaintext, cut to its size.
TEST_P(ProtectedBackupFiles, ListsAndExtractsThePlaintext) {
    fixture::DevicePtr plain = fixture::AnalyzedDevice(backup_.PlainPath(), GetParam());
    fixture::DevicePtr locked = backup_.Listed();
    ASSERT_EQ(service_->UnlockBackup(locked.get(), backup_.options().password.c_str()), 0);
    ASSERT_EQ(service_->AnalyzeBackup(locked.get()), 1);
    PlistPtr plainList(service_->GetBackupFileList(plain.get()));
    PlistPtr list(service_->GetBackupFileList(locked.get()));
    ASSERT_NE(list, nullptr);
    std::map<std::string, plist_t> plainFiles = ByPath(plainList.get());
    std::map<std::string, plist_t> files = ByPath(list.get());
    ASSERT_EQ(files.size(), plainFiles.size());
    int extracted = 0;
    for (const auto& [path, dict] : files) {
        plist_t expected = plainFiles[path];
        ASSERT_NE(expected, nullptr) << path;
        for (const char* key : {"file_id", "kind", "size", "modified"}) {
            plist_t mine = plist_dict_get_item(dict, key);
            plist_t theirs = plist_dict_get_item(expected, key);
            EXPECT_TRUE(mine != nullptr && theirs != nullptr &&
                        plist_compare_node_value(mine, theirs))
                << path << " " << key;
        }
        if (Text(dict, "kind") != "file") continue;
        EXPECT_EQ(Number(dict, "protection"), fixture::EncryptionOptions::kFileClass) << path;
        const std::string id = Text(dict, "file_id");
        const std::string target = tmp_.Path("out/" + id);
        ASSERT_EQ(service_->ExtractBackupFile(locked.get(), id.c_str(), target.c_str()), 0) << path;
        const std::string plainFile =
            GetParam() == ManifestKind::Db ? id.substr(0, 2) + "/" + id : id;
        EXPECT_EQ(fixture::ReadFile(target), fixture::ReadFile(backup_.PlainPath() + plainFile))
            << path;
        ++extracted;
    }
    EXPECT_EQ(extracted, 5);
}

TEST_P(ProtectedBackupFiles, TheManifestComesOutInPlaintext) {
    fixture::DevicePtr locked = backup_.Listed();
    ASSERT_EQ(service_->UnlockBackup(locked.get(), backup_.options().password.c_str()), 0);
    ASSERT_EQ(service_->AnalyzeBackup(locked.get()), 1);
    const bool db = GetParam() == ManifestKind::Db;
    const std::string name = db ? "Manifest.db" : "Manifest.mbdb";
    const std::string target = tmp_.Path("out/" + name);
    ASSERT_EQ(service_->ExtractBackupFile(locked.get(), name.c_str(), target.c_str()), 0);
    const std::string bytes = fixture::ReadFile(target);
    EXPECT_EQ(bytes.compare(0, db ? 16 : 4, db ? std::string("SQLite format 3\0", 16) : "mbdb"), 0);
}

TEST_P(ProtectedBackupFiles, ALockedBackupListsNothing) {
    fixture::DevicePtr locked = backup_.Listed();
    ASSERT_EQ(service_->AnalyzeBackup(locked.get()), GetParam() == ManifestKind::Mbdb ? 1 : 0);
    PlistPtr list(service_->GetBackupFileList(locked.get()));
    if (GetParam() == ManifestKind::Db) {
        EXPECT_EQ(list, nullptr);
        return;
    }
    // A Manifest.mbdb is not encrypted: its records list, but no file comes out.
    ASSERT_NE(list, nullptr);
    plist_t first = plist_array_get_item(list.get(), 1);
    const std::string id = Text(first, "file_id");
    EXPECT_EQ(service_->ExtractBackupFile(locked.get(), id.c_str(), tmp_.Path("out/x").c_str()), 2);
    EXPECT_EQ(EntriesIn(tmp_.Path("out")), 0u);
}

INSTANTIATE_TEST_SUITE_P(BothManifests, ProtectedBackupFiles,
                         ::testing::Values(ManifestKind::Mbdb, ManifestKind::Db));

// What a record's time must read: the instant in the process's zone with its offset.
std::string LocalIso(int64_t seconds) {
    const time_t t = static_cast<time_t>(seconds);
    struct tm local = {};
    localtime_r(&t, &local);
    char text[64];
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    const long east = local.tm_gmtoff < 0 ? -local.tm_gmtoff : local.tm_gmtoff;
    char offset[40];
    std::snprintf(offset, sizeof offset, "%c%02ld:%02ld", local.tm_gmtoff < 0 ? '-' : '+',
                  east / 3600, east / 60 % 60);
    return std::string(text) + offset;
}

// A list long enough to be made on several threads keeps manifest order, record by record,
// and each time reads in its zone's offset of that instant, across changes of offset (a
// whole hour in the middle of an hour of UTC at Adelaide, half an hour at Lord Howe).
TEST_P(BackupFiles, ALongListKeepsManifestOrderAndTimes) {
    fixture::TempDir tmp;
    fixture::BackupBuilder builder(tmp.Path("long"), GetParam());
    constexpr int kRecords = 20000;
    // Every 10 minutes and 7 seconds from 2024-03-30 20:00 UTC: both changes of spring.
    const auto when = [](int i) { return 1711828800 + int64_t(i) * 607; };
    for (int i = 0; i < kRecords; ++i) {
        FileEntry entry;
        entry.domain = "AppDomain-com.example.app" + std::to_string(i % 7);
        entry.relativePath = "Documents/" + std::to_string(i);
        entry.storeFile = false;
        entry.size = i;
        entry.modified = when(i);
        builder.Add(entry);
    }
    ASSERT_TRUE(builder.Write());
    fixture::DevicePtr device = fixture::AnalyzedDevice(builder);
    const char* const before = getenv("TZ");
    const std::string zone = before != nullptr ? before : "";
    for (const char* tz : {zone.c_str(), "Australia/Adelaide", "Australia/Lord_Howe"}) {
        SCOPED_TRACE(tz);
        setenv("TZ", tz, 1);
        tzset();
        PlistPtr list(service_->GetBackupFileList(device.get()));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(plist_array_get_size(list.get()), static_cast<uint32_t>(kRecords));
        for (int i = 0; i < kRecords; ++i) {
            plist_t dict = plist_array_get_item(list.get(), static_cast<uint32_t>(i));
            ASSERT_EQ(Text(dict, "path"), "Documents/" + std::to_string(i));
            ASSERT_EQ(Number(dict, "size"), static_cast<uint64_t>(i));
            ASSERT_EQ(Text(dict, "file_id"),
                      fixture::FileIdFor("AppDomain-com.example.app" + std::to_string(i % 7),
                                         "Documents/" + std::to_string(i)));
            ASSERT_EQ(Text(dict, "modified"), LocalIso(when(i))) << i;
        }
    }
    if (before != nullptr) {
        setenv("TZ", zone.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}
