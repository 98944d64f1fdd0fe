// Content lists of unlocked protected backups. The demo generator's two backups (every
// kind, one per manifest kind) are encrypted by the fixture and read both ways: every
// list of the protected copy equals the plain one entry for entry, except that file
// paths name the encrypted files, whose plaintext (read through OpenPlainFile) equals the
// originals byte for byte; no listed file is decrypted to make the lists. The backup
// folder is unchanged by reading and no plaintext is left once the record is freed.
// Damaged copies leave out exactly the damaged file.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/quarn_handles.h"
#include "fixture/backup_encryptor.h"
#include "fixture/content_list_helpers.h"
#include "fixture/demo_backups.h"
#include "fixture/hostile_files.h"
#include "fixture/plist_text.h"
#include "fixture/protected_backup.h"
#include "service/service.h"

namespace {

using fixture::EncryptionOptions;
using fixture::ManifestKind;
using fixture::ProtectedBackup;

const char kNewerFolder[] = "00008110-001A2C3E0E91801E";
const char kOlderFolder[] = "5a1c0b9e7d3f4a2b8c6e0f1a2b3c4d5e6f708192";
const char kModernFolder[] = "00008120-000A3D5C1E38C01E";

int Unlock(BackupDevice* device, const char* password) {
    DataRecoveryService* service = CreateDataRecoveryService();
    const int result = service->UnlockBackup(device, password);
    FreeiDeviceBackupService(service);
    return result;
}

// The plaintext of a listed file, as the program reads it.
std::string ListedBytes(const std::string& path) {
    const int fd = OpenPlainFile(path.c_str());
    if (fd == -2) return fixture::ReadFile(path);
    std::string bytes;
    char buffer[65536];
    ssize_t got = 0;
    while (fd >= 0 && (got = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, got);
    if (fd >= 0) close(fd);
    return bytes;
}

int Analyze(BackupDevice* device) {
    DataRecoveryService* service = CreateDataRecoveryService();
    const int result = service->AnalyzeBackup(device);
    FreeiDeviceBackupService(service);
    return result;
}

// The private folders of this process under base.
std::vector<std::string> PrivateFolders(const std::string& base) {
    std::vector<std::string> folders;
    const std::string prefix = "quarn-" + std::to_string(getpid()) + "-";
    if (DIR* dir = opendir(base.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (std::string(entry->d_name).rfind(prefix, 0) == 0) {
                folders.push_back(base + "/" + entry->d_name);
            }
        }
        closedir(dir);
    }
    return folders;
}

// A file of the private folders under runtime that is neither a database nor a property
// list ("" when there is none): no picture, attachment or recording is decrypted there.
// An empty file is one that the lists prepared ahead are still writing.
std::string NotADatabase(const std::string& runtime) {
    for (const std::string& folder : PrivateFolders(runtime)) {
        DIR* dir = opendir(folder.c_str());
        if (dir == nullptr) return folder;
        std::string found;
        while (struct dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == ".." || name == "lock") continue;
            const std::string head = fixture::ReadFile(folder + "/" + name).substr(0, 16);
            if (!head.empty() && head.rfind("SQLite format 3", 0) != 0 &&
                head.rfind("bplist", 0) != 0 && head.rfind("<?xml", 0) != 0) {
                found = name;
            }
        }
        closedir(dir);
        if (!found.empty()) return found;
    }
    return "";
}

// Takes the "path" of every dictionary in left and right (a list entry, or the attachments
// inside a conversation's messages) away once the protected one names the encrypted file
// in the locked copy and its plaintext holds the plain file's bytes.
void ComparePaths(plist_t left, plist_t right, const std::string& locked, int* comparedFiles) {
    if (left == nullptr || right == nullptr) return;
    if (plist_get_node_type(left) == PLIST_ARRAY && plist_get_node_type(right) == PLIST_ARRAY) {
        const uint32_t count = std::min(plist_array_get_size(left), plist_array_get_size(right));
        for (uint32_t i = 0; i < count; ++i) {
            ComparePaths(plist_array_get_item(left, i), plist_array_get_item(right, i), locked,
                         comparedFiles);
        }
        return;
    }
    if (plist_get_node_type(left) != PLIST_DICT || plist_get_node_type(right) != PLIST_DICT) return;
    if (plist_dict_get_item(left, "path") != nullptr) {
        const std::string plainPath = fixture::DictString(left, "path");
        const std::string copyPath = fixture::DictString(right, "path");
        EXPECT_EQ(copyPath.rfind(locked, 0), 0u) << copyPath;
        EXPECT_FALSE(fixture::ReadFile(plainPath) == fixture::ReadFile(copyPath));
        EXPECT_TRUE(fixture::ReadFile(plainPath) == ListedBytes(copyPath))
            << plainPath << " and " << copyPath;
        ++*comparedFiles;
        plist_dict_remove_item(left, "path");
        plist_dict_remove_item(right, "path");
    }
    for (const char* inner : {"message", "attachments"}) {
        ComparePaths(plist_dict_get_item(left, inner), plist_dict_get_item(right, inner), locked,
                     comparedFiles);
    }
}

// Compares two lists entry for entry. "path" values are compared by the bytes of the
// files they name, and the protected list's paths must name the encrypted files.
void ExpectSameContent(plist_t plain, plist_t unlocked, const std::string& locked,
                       int* comparedFiles) {
    ASSERT_EQ(plain == nullptr, unlocked == nullptr);
    if (plain == nullptr) return;
    ASSERT_EQ(plist_array_get_size(plain), plist_array_get_size(unlocked));
    for (uint32_t i = 0; i < plist_array_get_size(plain); ++i) {
        PlistPtr left(plist_copy(plist_array_get_item(plain, i)));
        PlistPtr right(plist_copy(plist_array_get_item(unlocked, i)));
        ComparePaths(left.get(), right.get(), locked, comparedFiles);
        EXPECT_EQ(fixture::XmlText(left.get()), fixture::XmlText(right.get())) << "item " << i;
    }
}

TEST(ProtectedLists, EveryListOfBothManifestKindsEqualsThePlainBackup) {
    fixture::TempDir plainHome, locked, runtime;
    fixture::ScopedRuntimeDir scoped(runtime.path());
    ASSERT_TRUE(fixture::WriteDemoBackups(plainHome.path()));
    const std::string root = fixture::DemoBackupRoot(plainHome.path());
    for (const auto& [folder, kind] :
         {std::pair<const char*, ManifestKind>{kNewerFolder, ManifestKind::Db},
          std::pair<const char*, ManifestKind>{kOlderFolder, ManifestKind::Mbdb}}) {
        SCOPED_TRACE(fixture::ManifestKindName(::testing::TestParamInfo<ManifestKind>(kind, 0)));
        fixture::BackupEncryptor encryptor;
        const std::string copy = locked.Path(folder);
        ASSERT_TRUE(encryptor.EncryptCopy(root + folder + "/", copy, kind));
        const std::string before = fixture::TreeSnapshot(copy);

        fixture::DevicePtr plain = fixture::AnalyzedDevice(root + folder + "/", kind);
        fixture::DevicePtr device = fixture::ListedDevice(copy + "/", kind);
        device->isEncrypted = 1;
        ASSERT_EQ(Unlock(device.get(), encryptor.options().password.c_str()), 0);
        ASSERT_EQ(Analyze(device.get()), 1);
        int comparedFiles = 0;
        for (int type = 0; type <= CT_PHOTO; ++type) {
            SCOPED_TRACE(type);
            PlistPtr plainList =
                fixture::ContentList(plain.get(), static_cast<iDeviceContentType>(type));
            PlistPtr list =
                fixture::ContentList(device.get(), static_cast<iDeviceContentType>(type));
            ASSERT_NE(plainList, nullptr);
            EXPECT_GT(plist_array_get_size(plainList.get()), 0u) << "the demo fills every kind";
            EXPECT_EQ(NotADatabase(runtime.path()), "");
            ExpectSameContent(plainList.get(), list.get(), copy, &comparedFiles);
        }
        EXPECT_GE(comparedFiles, 6);
        EXPECT_EQ(NotADatabase(runtime.path()), "") << "reading a file leaves nothing";

        EXPECT_EQ(PrivateFolders(runtime.path()).size(), 1u);
        device.reset();
        EXPECT_TRUE(PrivateFolders(runtime.path()).empty()) << "no plaintext after the free";
        EXPECT_TRUE(fixture::TreeSnapshot(copy) == before) << "the backup folder is unchanged";
    }
}

std::string RelativePathOf(const std::string& fileName) {
    for (const char* path : {ProtectedBackup::kCameraPicture, ProtectedBackup::kSecondCameraPicture,
                             ProtectedBackup::kOtherPicture}) {
        const std::string text = path;
        if (text.size() >= fileName.size() &&
            text.compare(text.size() - fileName.size(), fileName.size(), fileName) == 0) {
            return text;
        }
    }
    return "";
}

// The demo's modern phone holds deleted items of six kinds; its protected copy gives the
// same deleted lists, read from the decrypted databases, files named by their plaintext.
TEST(ProtectedLists, DeletedListsEqualThePlainBackup) {
    fixture::TempDir plainHome, locked, runtime;
    fixture::ScopedRuntimeDir scoped(runtime.path());
    ASSERT_TRUE(fixture::WriteDemoBackups(plainHome.path()));
    const std::string plainPath = fixture::DemoBackupRoot(plainHome.path()) + kModernFolder + "/";
    fixture::BackupEncryptor encryptor;
    const std::string copy = locked.Path(kModernFolder);
    ASSERT_TRUE(encryptor.EncryptCopy(plainPath, copy, ManifestKind::Db));
    fixture::DevicePtr plain = fixture::AnalyzedDevice(plainPath, ManifestKind::Db);
    fixture::DevicePtr device = fixture::ListedDevice(copy + "/", ManifestKind::Db);
    device->isEncrypted = 1;
    ASSERT_EQ(Unlock(device.get(), encryptor.options().password.c_str()), 0);
    ASSERT_EQ(Analyze(device.get()), 1);
    DataRecoveryService* service = CreateDataRecoveryService();
    int deleted = 0;
    int comparedFiles = 0;
    for (int type = 0; type <= CT_PHOTO; ++type) {
        SCOPED_TRACE(type);
        const auto kind = static_cast<iDeviceContentType>(type);
        PlistPtr plainList(service->GetDeletedContentList(plain.get(), kind));
        PlistPtr list(service->GetDeletedContentList(device.get(), kind));
        ASSERT_NE(plainList, nullptr);
        deleted += static_cast<int>(plist_array_get_size(plainList.get()));
        ExpectSameContent(plainList.get(), list.get(), copy, &comparedFiles);
    }
    FreeiDeviceBackupService(service);
    EXPECT_GE(deleted, 8) << "the demo's deleted calls, contact, notes, picture and memo";
    EXPECT_GE(comparedFiles, 2);
}

class ProtectedDamage : public ::testing::TestWithParam<ManifestKind> {
  protected:
    // The file names of the camera roll and other photos, and the number of contacts, of
    // an unlocked copy made with options.
    struct Read {
        std::vector<std::string> pictures;
        size_t contacts = 0;
    };
    Read ReadWith(const EncryptionOptions& options) {
        ProtectedBackup backup(GetParam(), options);
        EXPECT_TRUE(backup.ok());
        fixture::DevicePtr device = backup.Listed();
        EXPECT_EQ(Unlock(device.get(), options.password.c_str()), 0);
        Analyze(device.get());
        Read read;
        for (iDeviceContentType type : {CT_CAMERA_ROLL, CT_PHOTO}) {
            PlistPtr list = fixture::ContentList(device.get(), type);
            for (uint32_t i = 0; list && i < plist_array_get_size(list.get()); ++i) {
                plist_t item = plist_array_get_item(list.get(), i);
                const std::string name = fixture::DictString(item, "file_name");
                read.pictures.push_back(name);
                EXPECT_TRUE(ListedBytes(fixture::DictString(item, "path")) ==
                            backup.PictureBytes(RelativePathOf(name)))
                    << name;
            }
        }
        PlistPtr contacts = fixture::ContentList(device.get(), CT_CONTACT);
        read.contacts = contacts ? plist_array_get_size(contacts.get()) : 0;
        return read;
    }
};

TEST_P(ProtectedDamage, EachDamagedFileIsLeftOutAndTheRestReads) {
    const std::vector<std::string> all = {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"};
    {
        SCOPED_TRACE("undamaged");
        Read read = ReadWith(EncryptionOptions());
        EXPECT_EQ(read.pictures, all);
        EXPECT_EQ(read.contacts, 2u);
    }
    struct Case {
        const char* name;
        EncryptionOptions options;
        std::vector<std::string> pictures;
        size_t contacts;
    };
    std::vector<Case> cases;
    {
        Case c{"a picture without its key", {}, {"IMG_0002.JPG", "IMG_0003.JPG"}, 2};
        c.options.keylessFiles = {ProtectedBackup::kCameraPicture};
        cases.push_back(c);
    }
    {
        Case c{"a picture cut short", {}, {"IMG_0001.JPG", "IMG_0002.JPG"}, 2};
        c.options.cutFiles = {ProtectedBackup::kOtherPicture};
        cases.push_back(c);
    }
    {
        Case c{"a picture whose class key is missing", {}, {"IMG_0001.JPG", "IMG_0003.JPG"}, 2};
        c.options.fileClasses = {{ProtectedBackup::kSecondCameraPicture, 1}};
        c.options.missingClasses = {1};
        cases.push_back(c);
    }
    {
        Case c{"the address book without its key", {}, all, 0};
        c.options.keylessFiles = {ProtectedBackup::kContactsPath};
        cases.push_back(c);
    }
    {
        Case c{"a plain Manifest.db as of iOS 10.0 and 10.1", {}, all, 2};
        c.options.encryptManifest = false;
        c.options.derivationIterations = 0;
        cases.push_back(c);
    }
    if (GetParam() == ManifestKind::Db) {
        // Keys are read by row: a row that holds no description, and a table without row
        // numbers, where they are found by identifier.
        Case undescribed{
            "a picture without a description", {}, {"IMG_0002.JPG", "IMG_0003.JPG"}, 2};
        undescribed.options.undescribedFiles = {ProtectedBackup::kCameraPicture};
        cases.push_back(undescribed);
        Case rowless{"table Files without row numbers", {}, all, 2};
        rowless.options.filesWithoutRowid = true;
        cases.push_back(rowless);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Read read = ReadWith(c.options);
        EXPECT_EQ(read.pictures, c.pictures);
        EXPECT_EQ(read.contacts, c.contacts);
    }
}

TEST_P(ProtectedDamage, ALockedBackupHandsOutNoCiphertext) {
    ProtectedBackup backup(GetParam());
    ASSERT_TRUE(backup.ok());
    fixture::DevicePtr device = backup.Listed();
    Analyze(device.get());
    for (int type = 0; type <= CT_PHOTO; ++type) {
        PlistPtr list = fixture::ContentList(device.get(), static_cast<iDeviceContentType>(type));
        EXPECT_TRUE(list == nullptr || plist_array_get_size(list.get()) == 0) << type;
    }
}

INSTANTIATE_TEST_SUITE_P(BothManifests, ProtectedDamage, fixture::BothManifestKinds(),
                         fixture::ManifestKindName);

}  // namespace
