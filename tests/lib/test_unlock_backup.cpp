// UnlockBackup against protected copies made by the fixture's encryptor: the three
// results, another try after a wrong password, the damaged keybags, an unlock stopped
// in its rounds, and the private folder's life (made on demand with mode 0700, gone with
// the record or at exit; test_private_folder.cpp has the rest).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "base/plist_file.h"
#include "base/quarn_handles.h"
#include "fixture/backup_encryptor.h"
#include "fixture/content_list_helpers.h"
#include "fixture/protected_backup.h"
#include "protection/keybag.h"
#include "protection/private_folder.h"
#include "service/service.h"

namespace {

using fixture::EncryptionOptions;
using fixture::ManifestKind;
using fixture::ProtectedBackup;

int Unlock(BackupDevice* device, const char* password) {
    DataRecoveryService* service = CreateDataRecoveryService();
    const int result = service->UnlockBackup(device, password);
    FreeiDeviceBackupService(service);
    return result;
}

bool IsDir(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Rewrites the keybag of a protected copy through change.
void RewriteKeybag(const std::string& backupPath,
                   const std::function<std::string(const std::string&)>& change) {
    const std::string path = backupPath + "Manifest.plist";
    PlistPtr manifest(ReadPlist(path.c_str()));
    plist_t bag = plist_dict_get_item(manifest.get(), "BackupKeyBag");
    char* bytes = nullptr;
    uint64_t length = 0;
    plist_get_data_val(bag, &bytes, &length);
    MallocText owned(bytes);
    const std::string changed = change(std::string(bytes, length));
    plist_set_data_val(bag, changed.data(), changed.size());
    char* xml = nullptr;
    uint32_t xmlLength = 0;
    plist_to_xml(manifest.get(), &xml, &xmlLength);
    fixture::WriteFile(path, std::string(xml, xmlLength));
    plist_to_xml_free(xml);
}

// Keeps only the first size bytes of the keybag.
void CutKeybag(const std::string& backupPath, size_t size) {
    RewriteKeybag(backupPath, [size](const std::string& bag) { return bag.substr(0, size); });
}

std::string BigEndian32(uint32_t value) {
    return std::string{char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

// The keybag with its first entry tagged tag given a new tag and value.
std::string ReplaceEntry(const std::string& bag, const std::string& tag, const std::string& newTag,
                         const std::string& value) {
    for (size_t at = 0; at + 8 <= bag.size();) {
        const auto* head = reinterpret_cast<const uint8_t*>(bag.data() + at + 4);
        const size_t length = (size_t(head[0]) << 24) | (head[1] << 16) | (head[2] << 8) | head[3];
        if (bag.compare(at, 4, tag) == 0) {
            return bag.substr(0, at) + newTag + BigEndian32(uint32_t(value.size())) + value +
                   bag.substr(at + 8 + length);
        }
        at += 8 + length;
    }
    return bag;
}

size_t KeybagSize(const std::string& backupPath) {
    PlistPtr manifest(ReadPlist((backupPath + "Manifest.plist").c_str()));
    char* bytes = nullptr;
    uint64_t length = 0;
    plist_get_data_val(plist_dict_get_item(manifest.get(), "BackupKeyBag"), &bytes, &length);
    free(bytes);
    return static_cast<size_t>(length);
}

class UnlockTest : public ::testing::TestWithParam<ManifestKind> {};

TEST_P(UnlockTest, RightPasswordAfterAWrongOneUnlocks) {
    ProtectedBackup backup(GetParam());
    ASSERT_TRUE(backup.ok());
    fixture::DevicePtr device = backup.Listed();
    EXPECT_EQ(Unlock(device.get(), "not the password"), 1);
    EXPECT_EQ(Unlock(device.get(), ""), 1);
    EXPECT_EQ(Unlock(device.get(), backup.options().password.c_str()), 0);
    // Unlocking again is harmless, and a wrong try afterwards changes nothing.
    EXPECT_EQ(Unlock(device.get(), backup.options().password.c_str()), 0);
    EXPECT_EQ(Unlock(device.get(), "kelvane-tesT"), 1);
}

TEST_P(UnlockTest, KeybagsOfEveryGenerationUnlock) {
    struct Case {
        const char* name;
        uint32_t derivationIterations;
        bool encryptManifest;
    };
    for (const Case& c :
         {Case{"iOS 10.2 and later", 300, true}, Case{"one round, iOS 10.0 and 10.1", 0, false},
          Case{"two rounds, plain manifest", 300, false}}) {
        SCOPED_TRACE(c.name);
        EncryptionOptions options;
        options.derivationIterations = c.derivationIterations;
        options.encryptManifest = c.encryptManifest;
        options.password = "pässwörd \xe2\x9c\x93";
        ProtectedBackup backup(GetParam(), options);
        ASSERT_TRUE(backup.ok());
        fixture::DevicePtr device = backup.Listed();
        EXPECT_EQ(Unlock(device.get(), "passwort"), 1);
        EXPECT_EQ(Unlock(device.get(), options.password.c_str()), 0);
    }
}

TEST_P(UnlockTest, WhatIsNoReadableProtectedBackupGivesMinusOne) {
    ProtectedBackup backup(GetParam());
    ASSERT_TRUE(backup.ok());
    const char* password = backup.options().password.c_str();
    fixture::DevicePtr plain = backup.ListedPlain();
    EXPECT_EQ(Unlock(plain.get(), password), -1);
    EXPECT_EQ(Unlock(nullptr, password), -1);
    fixture::DevicePtr device = backup.Listed();
    EXPECT_EQ(Unlock(device.get(), nullptr), -1);

    fixture::TempDir empty;
    fixture::DevicePtr nothing = fixture::ListedDevice(empty.path() + "/", GetParam());
    EXPECT_EQ(Unlock(nothing.get(), password), -1);
}

TEST(UnlockDamage, EveryCutOfTheKeybagGivesMinusOne) {
    // The manifest key's class comes last in the keybag, so every cut takes some of it.
    ProtectedBackup backup(ManifestKind::Db);
    ASSERT_TRUE(backup.ok());
    const size_t full = KeybagSize(backup.EncryptedPath());
    ASSERT_GT(full, 200u);
    fixture::DevicePtr device = backup.Listed();
    for (size_t size = 0; size < full; ++size) {
        CutKeybag(backup.EncryptedPath(), size);
        ASSERT_EQ(Unlock(device.get(), backup.options().password.c_str()), -1) << size;
    }
}

TEST(UnlockDamage, KeybagCutInsideAnEntryGivesMinusOneForBothKinds) {
    for (ManifestKind kind : {ManifestKind::Db, ManifestKind::Mbdb}) {
        ProtectedBackup backup(kind);
        ASSERT_TRUE(backup.ok());
        CutKeybag(backup.EncryptedPath(), KeybagSize(backup.EncryptedPath()) - 5);
        fixture::DevicePtr device = backup.Listed();
        EXPECT_EQ(Unlock(device.get(), backup.options().password.c_str()), -1);
    }
}

TEST(UnlockDamage, AbsentClassKeyOfTheManifestKeyGivesMinusOne) {
    EncryptionOptions options;
    options.missingClasses = {EncryptionOptions::kManifestClass};
    ProtectedBackup backup(ManifestKind::Db, options);
    ASSERT_TRUE(backup.ok());
    fixture::DevicePtr device = backup.Listed();
    EXPECT_EQ(Unlock(device.get(), options.password.c_str()), -1);
}

TEST(UnlockDamage, AnIncompleteFirstRoundIsDamageNotAWrongPassword) {
    struct Case {
        const char* name;
        const char* tag;
        const char* newTag;
        std::string value;
    };
    for (const Case& c :
         {Case{"no salt", "DPSL", "DPSX", "x"}, Case{"an empty salt", "DPSL", "DPSL", ""},
          Case{"no count", "DPIC", "DPIX", BigEndian32(1)}}) {
        SCOPED_TRACE(c.name);
        ProtectedBackup backup(ManifestKind::Db);
        ASSERT_TRUE(backup.ok());
        RewriteKeybag(backup.EncryptedPath(), [&c](const std::string& bag) {
            return ReplaceEntry(bag, c.tag, c.newTag, c.value);
        });
        fixture::DevicePtr device = backup.Listed();
        EXPECT_EQ(Unlock(device.get(), backup.options().password.c_str()), -1);
        EXPECT_EQ(Unlock(device.get(), "not the password"), -1);
    }
}

TEST(UnlockStop, AnUnlockAtTheLargestRoundCountsStopsWithinASecond) {
    ProtectedBackup backup(ManifestKind::Mbdb);
    ASSERT_TRUE(backup.ok());
    const std::string most = BigEndian32(uint32_t(Keybag::kMaxIterations));
    RewriteKeybag(backup.EncryptedPath(), [&most](const std::string& bag) {
        return ReplaceEntry(ReplaceEntry(bag, "DPIC", "DPIC", most), "ITER", "ITER", most);
    });
    fixture::DevicePtr device = backup.Listed();
    DataRecoveryService* service = CreateDataRecoveryService();
    EXPECT_EQ(service->UnlockBackup(device.get(), nullptr), -1) << "no unlock runs yet";
    std::atomic<int> answer{-100};
    std::thread unlock(
        [&] { answer = service->UnlockBackup(device.get(), backup.options().password.c_str()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(service->UnlockBackup(device.get(), nullptr), 0);
    unlock.join();
    const auto took = std::chrono::steady_clock::now() - asked;
    EXPECT_EQ(answer.load(), 2);
    EXPECT_LT(took, std::chrono::seconds(1));
    EXPECT_EQ(service->UnlockBackup(device.get(), nullptr), -1) << "it has ended";
    FreeiDeviceBackupService(service);
}

TEST(PrivateFolder, IsMadeOnDemandWithMode0700AndGoesWithTheRecord) {
    fixture::TempDir runtime;
    fixture::ScopedRuntimeDir scoped(runtime.path());
    PrivateFolder folder;
    const std::string path = folder.Path();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.rfind(runtime.path() + "/quarn-" + std::to_string(getpid()) + "-", 0), 0u);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    const int fd = folder.CreateFile("f-abc");
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_LT(folder.CreateFile("f-abc"), 0) << "an existing file is never replaced";
    EXPECT_LT(folder.CreateFile("../escape"), 0);
    ASSERT_EQ(stat((path + "/f-abc").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    auto gone = std::make_unique<PrivateFolder>();
    const std::string gonePath = gone->Path();
    EXPECT_TRUE(IsDir(gonePath));
    gone.reset();
    EXPECT_FALSE(IsDir(gonePath));
}

TEST(PrivateFolder, GoesAtExitWhenTheRecordIsNeverFreed) {
    fixture::TempDir runtime;
    fixture::ScopedRuntimeDir scoped(runtime.path());
    ProtectedBackup backup(ManifestKind::Mbdb);
    ASSERT_TRUE(backup.ok());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The way the program ends: its records are still held (here by a global, so a
        // leak checker sees them reachable), exit runs the handlers.
        static BackupDevice* held = nullptr;
        held = backup.Listed().release();
        DataRecoveryService* service = CreateDataRecoveryService();
        bool read = service->UnlockBackup(held, backup.options().password.c_str()) == 0 &&
                    service->AnalyzeBackup(held) == 1;
        PlistPtr list(read ? service->GetContentList(held, CT_CAMERA_ROLL) : nullptr);
        read = read && list != nullptr;
        list.reset();
        FreeiDeviceBackupService(service);
        std::exit(read ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child read its protected backup";
    bool left = false;
    for (const auto& entry : std::filesystem::directory_iterator(runtime.path())) {
        left = left || entry.path().filename().string().rfind("quarn-", 0) == 0;
    }
    EXPECT_FALSE(left) << "no private folder is left after the process ended";
}

INSTANTIATE_TEST_SUITE_P(BothManifests, UnlockTest, fixture::BothManifestKinds(),
                         fixture::ManifestKindName);

}  // namespace
