#include "protection/unlocked_backup.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/boundary_guard.h"
#include "base/keyed_archive.h"
#include "base/keyed_archive_scan.h"
#include "base/plist_file.h"
#include "base/quarn_handles.h"
#include "base/thread_stop.h"
#include "base/vq_tool.h"
#include "protection/aes_cipher.h"
#include "protection/file_decryptor.h"
#include "protection/keybag.h"

namespace {

const size_t kClassSize = 4;

uint32_t LittleEndian32(const char* p) {
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

bool DataValue(plist_t dict, const char* key, std::string& bytes) {
    return PlistDataBytes(plist_dict_get_item(dict, key), &bytes);
}

// Names in the system log why a file of a protected backup stays unreadable: its list then
// says only that it could not be decrypted.
void LogUnreadable(const std::string& name, const std::string& why) {
    BoundaryGuard::Report("decrypting a backup file", (name + ": " + why).c_str());
}

std::string SystemError(const char* what) {
    return std::string(what) + " (" + std::strerror(errno) + ")";
}

bool IsEncrypted(plist_t dict) {
    plist_t node = plist_dict_get_item(dict, "IsEncrypted");
    uint8_t value = 0;
    if (node == nullptr || plist_get_node_type(node) != PLIST_BOOLEAN) return false;
    plist_get_bool_val(node, &value);
    return value != 0;
}

}  // namespace

UnlockedBackup::Result UnlockedBackup::Open(const std::string& folder, const char* password,
                                            std::unique_ptr<UnlockedBackup>& unlocked,
                                            const std::atomic<bool>* stop) {
    if (password == nullptr) return Result::Unreadable;
    PlistPtr manifest(ReadPlist((folder + "Manifest.plist").c_str()));
    if (!manifest || plist_get_node_type(manifest.get()) != PLIST_DICT ||
        !IsEncrypted(manifest.get())) {
        return Result::Unreadable;
    }
    std::string keybagBytes;
    Keybag keybag;
    if (!DataValue(manifest.get(), "BackupKeyBag", keybagBytes) ||
        !keybag.Parse(reinterpret_cast<const uint8_t*>(keybagBytes.data()), keybagBytes.size())) {
        return Result::Unreadable;
    }
    std::string manifestKey;
    const bool hasManifestKey = DataValue(manifest.get(), "ManifestKey", manifestKey);
    if (hasManifestKey && (manifestKey.size() != kClassSize + BackupKey::kWrappedKeySize ||
                           keybag.Find(LittleEndian32(manifestKey.data())) == nullptr)) {
        return Result::Unreadable;
    }

    std::unique_ptr<UnlockedBackup> state(new UnlockedBackup);
    state->folder_ = folder;
    switch (state->keys_.Open(keybag, password, std::strlen(password), stop)) {
        case BackupKey::Result::WrongPassword:
            return Result::WrongPassword;
        case BackupKey::Result::Stopped:
            return Result::Stopped;
        case BackupKey::Result::Unreadable:
            return Result::Unreadable;
        case BackupKey::Result::Unlocked:
            break;
    }
    if (hasManifestKey && !state->keys_.UnwrapKey(LittleEndian32(manifestKey.data()),
                                                  std::string_view(manifestKey).substr(kClassSize),
                                                  state->manifestKey_)) {
        return Result::Unreadable;
    }
    // Made now, so that a machine without a folder of this user's own says so at once.
    if (state->private_.Path().empty()) return Result::NoFolder;
    unlocked = std::move(state);
    return Result::Unlocked;
}

std::string UnlockedBackup::ManifestDbPath() {
    if (manifestKey_.empty()) return folder_ + "Manifest.db";
    if (manifestCopy_.empty()) {
        manifestCopy_ = Decrypt("Manifest.db", folder_ + "Manifest.db", manifestKey_,
                                FileDecryptor::kUnknownSize);
    }
    return manifestCopy_;
}

template <class Make>
std::string UnlockedBackup::Remembered(const std::string& fileID, const Make& make) {
    std::shared_ptr<Copy> copy;
    {
        std::lock_guard<std::mutex> lock(copiesMutex_);
        std::shared_ptr<Copy>& entry = copies_[fileID];
        if (entry == nullptr) entry = std::make_shared<Copy>();
        copy = entry;
    }
    std::lock_guard<std::mutex> making(copy->making);
    if (copy->made) return copy->path;
    std::string path = make();
    // A copy a stop cut short says nothing about the file.
    if (path.empty() && ThreadStop::Requested()) return "";
    copy->path = path;
    copy->made = true;
    return path;
}

std::string UnlockedBackup::PlainCopy(const std::string& fileID, const std::string& encryptedPath,
                                      std::string_view keyBlob, int64_t size) {
    return Remembered(fileID, [&] { return Decrypted(fileID, encryptedPath, keyBlob, size); });
}

std::string UnlockedBackup::PlainCopyFromArchive(const std::string& fileID,
                                                 const std::string& encryptedPath,
                                                 const void* archive, size_t archiveSize) {
    return Remembered(fileID, [&]() -> std::string {
        KeyedArchive parsed;
        std::string keyBlob;
        if (!parsed.Parse(static_cast<const char*>(archive), archiveSize) ||
            !parsed.GetData("EncryptionKey", keyBlob)) {
            LogUnreadable(fileID, "the manifest holds no readable key for it");
            return "";
        }
        uint64_t size = 0;
        const int64_t plainSize = parsed.GetInteger("Size", size) && size <= INT64_MAX
                                      ? static_cast<int64_t>(size)
                                      : FileDecryptor::kUnknownSize;
        return Decrypted(fileID, encryptedPath, keyBlob, plainSize);
    });
}

std::string UnlockedBackup::Decrypted(const std::string& fileID, const std::string& encryptedPath,
                                      std::string_view keyBlob, int64_t size) {
    SecretBytes key;
    if (keyBlob.size() <= kClassSize ||
        !keys_.UnwrapKey(LittleEndian32(keyBlob.data()), keyBlob.substr(kClassSize), key)) {
        LogUnreadable(fileID, "its key is missing or cannot be unwrapped with the backup's keys");
        return "";
    }
    // The manifest's own copy holds the name "Manifest.db"; identifiers are hex.
    return Decrypt("f-" + fileID, encryptedPath, key, size);
}

std::string UnlockedBackup::Decrypt(const std::string& name, const std::string& encryptedPath,
                                    const SecretBytes& key, int64_t size) {
    const int in = VQOpenRegularDescriptor(encryptedPath.c_str());
    if (in < 0) {
        LogUnreadable(name, SystemError("the encrypted file cannot be opened"));
        return "";
    }
    std::string folder;
    int out = -1;
    {
        std::lock_guard<std::mutex> lock(copiesMutex_);
        out = private_.CreateFile(name);
        folder = private_.Path();
    }
    if (out < 0) {
        LogUnreadable(name, SystemError("the private folder cannot take its plaintext copy"));
        close(in);
        return "";
    }
    errno = 0;
    const bool ok = FileDecryptor::Decrypt(key, in, out, size);
    const bool closed = close(out) == 0;
    close(in);
    if (!closed || !ok) {
        LogUnreadable(name, errno != 0 ? SystemError("its plaintext copy could not be written")
                                       : "the encrypted file is cut short or damaged");
        std::lock_guard<std::mutex> lock(copiesMutex_);
        private_.RemoveFile(name);
        return "";
    }
    return folder + "/" + name;
}

bool UnlockedBackup::DecryptInto(const std::string& encryptedPath, std::string_view keyBlob,
                                 int64_t size, int out) const {
    SecretBytes key;
    if (keyBlob.size() <= kClassSize ||
        !keys_.UnwrapKey(LittleEndian32(keyBlob.data()), keyBlob.substr(kClassSize), key)) {
        return false;
    }
    const int in = VQOpenRegularDescriptor(encryptedPath.c_str());
    if (in < 0) return false;
    const bool ok = FileDecryptor::Decrypt(key, in, out, size);
    close(in);
    return ok;
}

bool UnlockedBackup::List(const std::string& storedPath, uint64_t storedLength,
                          std::string_view keyBlob, int64_t& size) {
    if (keyBlob.size() != kKeyBlobSize || !keys_.HasClass(LittleEndian32(keyBlob.data())) ||
        storedLength > INT64_MAX) {
        return false;
    }
    const int64_t cipher = static_cast<int64_t>(storedLength);
    if (cipher % static_cast<int64_t>(AesCipher::kBlockSize) != 0 || cipher < size) return false;
    const int64_t recorded = size;
    // Without a recorded size the padding tells where the plaintext ends; the list shows
    // the ciphertext's length, at most one block more.
    if (size < 0) size = cipher;
    std::lock_guard<std::mutex> lock(listedMutex_);
    ListedFile& file = listed_[storedPath];
    std::copy(keyBlob.begin(), keyBlob.end(), file.keyBlob.begin());
    file.size = recorded;
    return true;
}

bool UnlockedBackup::ListFromArchive(const std::string& storedPath, uint64_t storedLength,
                                     const void* archive, size_t archiveSize, int64_t& size) {
    // Read for every picture a list names: the quick reading first.
    KeyedArchiveScan::Values values;
    if (KeyedArchiveScan::Read(static_cast<const char*>(archive), archiveSize, "Size",
                               "EncryptionKey", values)) {
        if (!values.hasData) return false;
        size = values.hasInteger && values.integer <= INT64_MAX
                   ? static_cast<int64_t>(values.integer)
                   : FileDecryptor::kUnknownSize;
        return List(storedPath, storedLength, values.data, size);
    }
    KeyedArchive parsed;
    std::string keyBlob;
    if (!parsed.Parse(static_cast<const char*>(archive), archiveSize) ||
        !parsed.GetData("EncryptionKey", keyBlob)) {
        return false;
    }
    uint64_t recorded = 0;
    size = parsed.GetInteger("Size", recorded) && recorded <= INT64_MAX
               ? static_cast<int64_t>(recorded)
               : FileDecryptor::kUnknownSize;
    return List(storedPath, storedLength, keyBlob, size);
}

bool UnlockedBackup::Lists(const std::string& storedPath) const {
    std::lock_guard<std::mutex> lock(listedMutex_);
    return listed_.count(storedPath) != 0;
}

int UnlockedBackup::PlainFile(const std::string& storedPath) {
    ListedFile file;
    {
        std::lock_guard<std::mutex> lock(listedMutex_);
        auto found = listed_.find(storedPath);
        if (found == listed_.end()) return -1;
        file = found->second;
    }
    SecretBytes key;
    if (!keys_.UnwrapKey(
            LittleEndian32(file.keyBlob.data()),
            std::string_view(file.keyBlob.data() + kClassSize, kKeyBlobSize - kClassSize), key)) {
        return -1;
    }
    const int in = VQOpenRegularDescriptor(storedPath.c_str());
    if (in < 0) return -1;
    int out = memfd_create("quarn-plain", MFD_CLOEXEC);
    if (out < 0) {
        std::lock_guard<std::mutex> lock(copiesMutex_);
        out = private_.CreateUnnamed();
    }
    const bool ok =
        out >= 0 && FileDecryptor::Decrypt(key, in, out, file.size) && lseek(out, 0, SEEK_SET) == 0;
    close(in);
    if (!ok && out >= 0) {
        close(out);
        out = -1;
    }
    return out;
}
