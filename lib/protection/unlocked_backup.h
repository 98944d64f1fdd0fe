/*
 * Everything one unlocked backup needs to be read as if it were not protected: its class
 * keys, the Manifest.db key (iOS 10.2 and later), and the private folder that holds the
 * plaintext copies made from it, one per backup file, made when first asked for and kept
 * until the object goes. Nothing is ever written inside the backup folder.
 *
 * A file is left out (an empty path) when its wrapped key is absent or damaged, when its
 * class key is absent, or when its ciphertext is cut short; callers treat that like a
 * file the backup lacks.
 *
 * Several threads may ask for copies at once: each file is made once, different files at
 * the same time. A decryption stops between chunks when the asking thread's stop is
 * requested (ThreadStop); its partial copy is removed and not remembered, so the file is
 * made whole when next asked for.
 */
#ifndef QUARN_UNLOCKED_BACKUP_H
#define QUARN_UNLOCKED_BACKUP_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "protection/backup_key.h"
#include "protection/private_folder.h"
#include "protection/secret_bytes.h"

class UnlockedBackup {
  public:
    enum class Result { Unlocked, WrongPassword, Unreadable };

    // Unlocks the backup in folder (ending in "/") from its Manifest.plist. On Unlocked,
    // unlocked holds the new state; otherwise it is left as it was.
    static Result Open(const std::string& folder, const char* password,
                       std::unique_ptr<UnlockedBackup>& unlocked);

    // The Manifest.db to read: a plaintext copy in the private folder when the manifest is
    // encrypted (made on the first call), else the backup's own. "" when the copy cannot
    // be made.
    std::string ManifestDbPath();

    // A plaintext copy of the backup file at encryptedPath, stored under fileID.
    // keyBlob: a 4-byte little-endian protection class, then the wrapped file key.
    // size: the plaintext length, or FileDecryptor::kUnknownSize.
    std::string PlainCopy(const std::string& fileID, const std::string& encryptedPath,
                          std::string_view keyBlob, int64_t size);

    // The same for a Manifest.db record, from the keyed archive of its "file" column
    // (EncryptionKey and Size).
    std::string PlainCopyFromArchive(const std::string& fileID, const std::string& encryptedPath,
                                     const void* archive, size_t archiveSize);

    // Decrypts the backup file at encryptedPath under keyBlob (as PlainCopy takes it)
    // straight into the open descriptor out, cut to size; no copy is made or remembered.
    // False when the key cannot be unwrapped, the file is absent or cut short, or a read
    // or write fails (out may then hold part of it).
    bool DecryptInto(const std::string& encryptedPath, std::string_view keyBlob, int64_t size,
                     int out) const;

    // Opens a file of the backup for reading: never through a link, never blocking on a
    // special file, only a regular file. -1 otherwise.
    static int OpenBackupFile(const std::string& path);

  private:
    // One plaintext copy: made by the first thread to ask, while others asking for the
    // same file wait.
    struct Copy {
        std::mutex making;
        bool made = false;  // under making
        std::string path;   // "" for a file left out
    };

    UnlockedBackup() = default;

    // The file's copy as made before, or as make() makes it now.
    template <class Make>
    std::string Remembered(const std::string& fileID, const Make& make);
    std::string Decrypted(const std::string& fileID, const std::string& encryptedPath,
                          std::string_view keyBlob, int64_t size);
    std::string Decrypt(const std::string& name, const std::string& encryptedPath,
                        const SecretBytes& key, int64_t size);

    std::string folder_;
    BackupKey keys_;
    SecretBytes manifestKey_;  // empty: Manifest.db is not encrypted
    std::string manifestCopy_;
    std::mutex copiesMutex_;  // guards copies_ and private_
    PrivateFolder private_;
    std::unordered_map<std::string, std::shared_ptr<Copy>> copies_;  // by fileID
};

#endif
