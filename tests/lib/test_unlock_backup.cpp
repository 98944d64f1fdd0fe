// UnlockBackup against protected copies made by the fixture's encryptor: the three
// results, another try after a wrong password, the damaged keybags, and the private
// folder's life (made on demand with mode 0700, gone with the record, stale ones of
// ended processes swept).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/plist_file.h"
#include "base/quarn_handles.h"
#include "fixture/backup_encryptor.h"
#include "fixture/content_list_helpers.h"
#include "fixture/protected_backup.h"
#include "fixture/wait_until.h"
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

// Rewrites the keybag of a protected copy, keeping only its first size bytes.
void CutKeybag(const std::string& backupPath, size_t size) {
    const std::string path = backupPath + "Manifest.plist";
    PlistPtr manifest(ReadPlist(path.c_str()));
    plist_t bag = plist_dict_get_item(manifest.get(), "BackupKeyBag");
    char* bytes = nullptr;
    uint64_t length = 0;
    plist_get_data_val(bag, &bytes, &length);
    MallocText owned(bytes);
    plist_set_data_val(bag, bytes, size < length ? size : length);
    char* xml = nullptr;
    uint32_t xmlLength = 0;
    plist_to_xml(manifest.get(), &xml, &xmlLength);
    fixture::WriteFile(path, std::string(xml, xmlLength));
    plist_to_xml_free(xml);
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

TEST(PrivateFolder, UnlockRemovesTheFoldersOfEndedAndZombieProcessesOnly) {
    fixture::TempDir runtime;
    fixture::ScopedRuntimeDir scoped(runtime.path());
    const pid_t zombie = fork();
    ASSERT_GE(zombie, 0);
    if (zombie == 0) _exit(0);
    const pid_t ended = fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) _exit(0);
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    // Give the zombie time to exit; it stays a zombie until waited for.
    fixture::WaitUntil(
        [&] {
            char state = 0;
            FILE* stat = fopen(("/proc/" + std::to_string(zombie) + "/stat").c_str(), "r");
            if (stat != nullptr) {
                (void)!fscanf(stat, "%*d %*s %c", &state);
                fclose(stat);
            }
            return kill(zombie, 0) != 0 || state == 'Z';
        },
        std::chrono::seconds(2), nullptr, std::chrono::milliseconds(10));
    const std::string endedFolder = runtime.Path("quarn-" + std::to_string(ended) + "-aaaaaa");
    const std::string zombieFolder = runtime.Path("quarn-" + std::to_string(zombie) + "-bbbbbb");
    const std::string runningFolder =
        runtime.Path("quarn-" + std::to_string(getppid()) + "-cccccc");
    const std::string otherFolder = runtime.Path("someone-else");
    for (const std::string& folder : {endedFolder, zombieFolder, runningFolder, otherFolder}) {
        ASSERT_TRUE(fixture::MakeDirs(folder));
        ASSERT_TRUE(fixture::WriteFile(folder + "/f-1", "plaintext"));
    }

    ProtectedBackup backup(ManifestKind::Db);
    ASSERT_TRUE(backup.ok());
    fixture::DevicePtr device = backup.Listed();
    EXPECT_EQ(Unlock(device.get(), "wrong"), 1);
    EXPECT_FALSE(IsDir(endedFolder));
    EXPECT_FALSE(IsDir(zombieFolder));
    EXPECT_TRUE(IsDir(runningFolder));
    EXPECT_TRUE(IsDir(otherFolder));
    waitpid(zombie, nullptr, 0);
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
