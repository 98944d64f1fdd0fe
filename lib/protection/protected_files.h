/*
 * What a manifest reader hands out for the files of a password-protected backup. An
 * unprotected backup's files are read where they lie. A protected one's are read only as
 * plaintext copies made through its unlocked state, from the wrapped key that the
 * manifest keeps for each file: the keyed archive in Manifest.db's Files.file, or the
 * encryption-key field of a Manifest.mbdb record. A file without a usable key, a cut one,
 * and every file of a backup that is still locked, gets no path: the readers treat it
 * like a file the backup lacks. Lists prepared on several threads look files up at once:
 * they take turns only for the manifest's handle that gives a file's key, and decrypt
 * different files at the same time (UnlockedBackup). A list reads each listed file's key
 * by its row of Files through one blob handle moved from row to row, much cheaper than a
 * query by identifier; nothing is unwrapped or decrypted for a list.
 */
#ifndef QUARN_PROTECTED_FILES_H
#define QUARN_PROTECTED_FILES_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/quarn_handles.h"

class UnlockedBackup;

class ProtectedFiles {
  public:
    ProtectedFiles();
    ~ProtectedFiles();
    ProtectedFiles(const ProtectedFiles&) = delete;
    ProtectedFiles& operator=(const ProtectedFiles&) = delete;

    // isProtected: the backup's Manifest.plist says so; unlocked: its state after
    // UnlockBackup, or null while it is locked. Called before the manifest is read.
    void Set(bool isProtected, std::shared_ptr<UnlockedBackup> unlocked);
    bool IsProtected() const { return protected_; }

    // The Manifest.db to open in folder (ending in "/"): a plaintext copy when the
    // manifest is encrypted and the backup unlocked, else the backup's own. "" when the
    // copy cannot be made.
    std::string ManifestDbPath(const std::string& folder);

    // The readable path of a Manifest.db record whose backup file is storedPath.
    std::string ManifestDbFile(const std::string& fileID, const std::string& storedPath) const;

    // The readable path of a Manifest.mbdb record. encryptionKey: the record's field as
    // the reader keeps it (its bytes, or their upper-case hex); size: the record's size.
    std::string MbdbFile(const std::string& fileID, const std::string& storedPath,
                         std::string_view encryptionKey, int64_t size) const;

    // The Manifest.db that ManifestDbPath gave ("" before).
    const std::string& ManifestPath() const { return manifestPath_; }

    // The key blob (class, then wrapped key) held in a Manifest.mbdb encryption-key field
    // as the reader keeps it (its bytes, or their upper-case hex).
    static std::string MbdbKeyBlob(std::string_view encryptionKey);

    // Writes the plaintext of the backup file at storedPath to the open descriptor out:
    // the file itself when the backup is not protected, else decrypted under keyBlob (as
    // PlainCopy takes it) and cut to size. Nothing goes through the private folder. False
    // when the file is absent or no regular file, the key is unusable, the ciphertext is
    // cut short or a read or write fails.
    bool WritePlaintext(const std::string& storedPath, std::string_view keyBlob, uint64_t size,
                        int out) const;
    // The same for the files that lists name (pictures, attachments, recordings): the
    // backup file itself, left encrypted until it is used (UnlockedBackup::PlainFile),
    // with size set to its plaintext length from the manifest (or, where the manifest
    // has none, from the ciphertext). storedLength: the stored file's length, which the
    // caller has just read. rowid: the record's row of Files, or -1 when unknown (then
    // it is found by fileID). "" when it could not be made readable.
    std::string ManifestDbListed(int64_t rowid, std::string_view fileID,
                                 const std::string& storedPath, uint64_t storedLength,
                                 int64_t& size) const;
    std::string MbdbListed(const std::string& storedPath, std::string_view encryptionKey,
                           uint64_t storedLength, int64_t& size) const;

  private:
    // The keyed archive of a Manifest.db record's "file" column, by its row when known;
    // false when the record is not found or the manifest cannot be read.
    bool ArchiveOf(int64_t rowid, std::string_view fileID, std::string& archive) const;
    // Under lookups_, the manifest open.
    bool ArchiveAtRow(int64_t rowid, std::string& archive) const;
    bool ArchiveById(std::string_view fileID, std::string& archive) const;

    bool protected_ = false;
    std::shared_ptr<UnlockedBackup> unlocked_;
    std::string manifestPath_;    // the Manifest.db that ManifestDbPath gave
    mutable std::mutex lookups_;  // guards the three below
    mutable SqlitePtr manifest_;  // opened on the first file lookup
    mutable StatementPtr archive_;
    mutable BlobPtr archiveRow_;  // closed before the manifest
};

#endif
