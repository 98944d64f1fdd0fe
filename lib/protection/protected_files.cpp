#include "protection/protected_files.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "base/backup_database.h"
#include "base/vq_tool.h"
#include "protection/file_decryptor.h"
#include "protection/unlocked_backup.h"

namespace {

const char kArchiveQuery[] = "select file from Files where fileID = ?";

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The reader keeps a data field as its bytes when they are all printable, else as
// upper-case hex; a wrapped key is binary, so it nearly always comes as hex.
std::string FieldBytes(std::string_view field) {
    if (field.size() % 2 != 0) return std::string(field);
    std::string bytes;
    bytes.reserve(field.size() / 2);
    for (size_t i = 0; i < field.size(); i += 2) {
        const int high = HexDigit(field[i]);
        const int low = HexDigit(field[i + 1]);
        if (high < 0 || low < 0) return std::string(field);
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

constexpr size_t kCopyBufferSize = 1 << 20;

bool CopyAll(int in, int out) {
    std::vector<char> buffer(kCopyBufferSize);
    for (;;) {
        const ssize_t got = read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (VQWriteAll(out, buffer.data(), static_cast<size_t>(got)) == 0) return false;
    }
}

}  // namespace

ProtectedFiles::ProtectedFiles() = default;
ProtectedFiles::~ProtectedFiles() = default;

void ProtectedFiles::Set(bool isProtected, std::shared_ptr<UnlockedBackup> unlocked) {
    protected_ = isProtected || unlocked != nullptr;
    unlocked_ = std::move(unlocked);
}

std::string ProtectedFiles::ManifestDbPath(const std::string& folder) {
    manifestPath_ = unlocked_ != nullptr ? unlocked_->ManifestDbPath() : folder + "Manifest.db";
    return manifestPath_;
}

std::string ProtectedFiles::ManifestDbFile(const std::string& fileID,
                                           const std::string& storedPath) const {
    if (!protected_) return storedPath;
    if (unlocked_ == nullptr || manifestPath_.empty()) return "";
    std::string archive;
    if (!ArchiveOf(-1, fileID, archive)) return "";
    return unlocked_->PlainCopyFromArchive(fileID, storedPath, archive.data(), archive.size());
}

bool ProtectedFiles::ArchiveOf(int64_t rowid, std::string_view fileID, std::string& archive) const {
    std::lock_guard<std::mutex> turn(lookups_);
    if (!manifest_) manifest_ = OpenBackupDatabase(manifestPath_);
    if (!manifest_) return false;
    // A row the handle cannot take (no text or blob there) is asked for as before.
    return (rowid >= 0 && ArchiveAtRow(rowid, archive)) || ArchiveById(fileID, archive);
}

bool ProtectedFiles::ArchiveAtRow(int64_t rowid, std::string& archive) const {
    int opened = SQLITE_ERROR;
    if (archiveRow_) {
        opened = sqlite3_blob_reopen(archiveRow_.get(), rowid);
    } else {
        sqlite3_blob* raw = nullptr;
        opened = sqlite3_blob_open(manifest_.get(), "main", "Files", "file", rowid, 0, &raw);
        archiveRow_.reset(raw);
    }
    // A handle that failed to move is spent.
    if (opened != SQLITE_OK) {
        archiveRow_.reset();
        return false;
    }
    archive.resize(static_cast<size_t>(sqlite3_blob_bytes(archiveRow_.get())));
    return sqlite3_blob_read(archiveRow_.get(), archive.data(), static_cast<int>(archive.size()),
                             0) == SQLITE_OK;
}

bool ProtectedFiles::ArchiveById(std::string_view fileID, std::string& archive) const {
    if (!archive_) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(manifest_.get(), kArchiveQuery, -1, &raw, nullptr) != SQLITE_OK) {
            return false;
        }
        archive_.reset(raw);
    }
    sqlite3_stmt* statement = archive_.get();
    sqlite3_reset(statement);
    sqlite3_bind_text(statement, 1, fileID.data(), static_cast<int>(fileID.size()),
                      SQLITE_TRANSIENT);
    const bool found = sqlite3_step(statement) == SQLITE_ROW;
    if (found) {
        const char* blob = static_cast<const char*>(sqlite3_column_blob(statement, 0));
        const int size = sqlite3_column_bytes(statement, 0);
        archive.assign(blob != nullptr ? blob : "", blob != nullptr && size > 0 ? size : 0);
    }
    sqlite3_reset(statement);
    return found;
}

std::string ProtectedFiles::ManifestDbListed(int64_t rowid, std::string_view fileID,
                                             const std::string& storedPath, uint64_t storedLength,
                                             int64_t& size) const {
    if (!protected_) return storedPath;
    if (unlocked_ == nullptr || manifestPath_.empty()) return "";
    std::string archive;
    if (!ArchiveOf(rowid, fileID, archive)) return "";
    return unlocked_->ListFromArchive(storedPath, storedLength, archive.data(), archive.size(),
                                      size)
               ? storedPath
               : "";
}

std::string ProtectedFiles::MbdbListed(const std::string& storedPath,
                                       std::string_view encryptionKey, uint64_t storedLength,
                                       int64_t& size) const {
    if (!protected_) return storedPath;
    if (unlocked_ == nullptr) return "";
    return unlocked_->List(storedPath, storedLength, FieldBytes(encryptionKey), size) ? storedPath
                                                                                      : "";
}

std::string ProtectedFiles::MbdbFile(const std::string& fileID, const std::string& storedPath,
                                     std::string_view encryptionKey, int64_t size) const {
    if (!protected_) return storedPath;
    if (unlocked_ == nullptr) return "";
    return unlocked_->PlainCopy(fileID, storedPath, FieldBytes(encryptionKey),
                                size >= 0 ? size : FileDecryptor::kUnknownSize);
}

std::string ProtectedFiles::MbdbKeyBlob(std::string_view encryptionKey) {
    return FieldBytes(encryptionKey);
}

bool ProtectedFiles::WritePlaintext(const std::string& storedPath, std::string_view keyBlob,
                                    uint64_t size, int out) const {
    if (protected_) {
        return unlocked_ != nullptr && size <= INT64_MAX &&
               unlocked_->DecryptInto(storedPath, keyBlob, static_cast<int64_t>(size), out);
    }
    const int in = VQOpenRegularDescriptor(storedPath.c_str());
    if (in < 0) return false;
    const bool copied = CopyAll(in, out);
    close(in);
    return copied;
}
