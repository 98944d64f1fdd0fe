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
 * The databases are decrypted into the private folder, since SQLite reads them there.
 * The files that lists name (pictures, attachments, recordings) are not: a list names the
 * encrypted file itself, which is remembered here with its wrapped key, and PlainFile
 * decrypts one of them only when it is used, into a file without a name that goes when
 * its user closes it. Lists and PlainFile may be called from any thread.
 *
 * Several threads may ask for copies at once: each file is made once, different files at
 * the same time. A decryption stops between chunks when the asking thread's stop is
 * requested (ThreadStop); its partial copy is removed and not remembered, so the file is
 * made whole when next asked for.
 */
#ifndef QUARN_UNLOCKED_BACKUP_H
#define QUARN_UNLOCKED_BACKUP_H

#include <array>
#include <atomic>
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
    enum class Result { Unlocked, WrongPassword, Unreadable, Stopped, NoFolder };

    // Unlocks the backup in folder (ending in "/") from its Manifest.plist. On Unlocked,
    // unlocked holds the new state; otherwise it is left as it was. Stopped when stop (may
    // be null) was set while the keys were derived; NoFolder when the password is right but
    // no private folder can be made for the plaintext (PrivateFolder::BaseFolder).
    static Result Open(const std::string& folder, const char* password,
                       std::unique_ptr<UnlockedBackup>& unlocked,
                       const std::atomic<bool>* stop = nullptr);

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

    // Remembers a file that a list names, left encrypted where it lies: true when its class
    // key is at hand and its ciphertext (storedLength bytes, as the caller just read them)
    // holds size bytes. size: the plaintext length, or FileDecryptor::kUnknownSize, then
    // set from the ciphertext's length. Unwraps nothing: that waits for PlainFile.
    bool List(const std::string& storedPath, uint64_t storedLength, std::string_view keyBlob,
              int64_t& size);
    // The same from a Manifest.db record's keyed archive.
    bool ListFromArchive(const std::string& storedPath, uint64_t storedLength, const void* archive,
                         size_t archiveSize, int64_t& size);

    // Whether storedPath is a file remembered by List.
    bool Lists(const std::string& storedPath) const;
    // Decrypts a file remembered by List into a file without a name: in memory, or where
    // that cannot be had, an unnamed file of the private folder. Its descriptor, open for
    // reading at its start, which the caller closes; -1 when the file is not remembered or
    // cannot be decrypted (a damaged key, no room).
    int PlainFile(const std::string& storedPath);

  private:
    // A 4-byte little-endian protection class, then the wrapped file key.
    static constexpr size_t kKeyBlobSize = 4 + BackupKey::kWrappedKeySize;
    struct ListedFile {
        std::array<char, kKeyBlobSize> keyBlob;
        int64_t size;
    };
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
    mutable std::mutex listedMutex_;
    std::unordered_map<std::string, ListedFile> listed_;  // by stored path
};

#endif
