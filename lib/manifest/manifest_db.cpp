#include "manifest/manifest_db.h"

#include <sqlite3.h>

#include <memory>
#include <string_view>

#include "base/backup_database.h"
#include "base/keyed_archive.h"
#include "base/quarn_handles.h"
#include "base/vq_tool.h"
#include "manifest/file_archive.h"
#include "manifest/text_store.h"
#include "protection/protected_files.h"

namespace {

const char kFilesQuery[] = "select fileID,domain,relativePath,flags from Files";
// A protected backup's lists look each listed file's key up by its row (ProtectedFiles).
const char kProtectedFilesQuery[] = "select fileID,domain,relativePath,flags,_rowid_ from Files";
const char kFileListQuery[] = "select fileID,domain,relativePath,flags,file from Files";
const char kFileQuery[] =
    "select fileID,domain,relativePath,flags,file from Files where fileID = ?";

// Files.flags: what the record is.
constexpr int kFlagFolder = 2;
constexpr int kFlagLink = 4;

BackupFile::Kind KindOf(int flags) {
    if (flags == kFlagFolder) return BackupFile::Kind::Folder;
    if (flags == kFlagLink) return BackupFile::Kind::Link;
    return BackupFile::Kind::File;
}

// Size, time and protection class of a file description, by either archive reader.
template <class Archive>
void ArchiveFields(const Archive& archive, BackupFile& file) {
    uint64_t value = 0;
    if (archive.GetInteger("Size", value)) file.size = value;
    if (archive.GetInteger("LastModified", value) && value <= INT64_MAX)
        file.modified = static_cast<int64_t>(value);
    if (archive.GetInteger("ProtectionClass", value) && value <= UINT32_MAX)
        file.protection = static_cast<uint32_t>(value);
}

// The same in one pass over the binary reader's keys.
void ArchiveFields(const FileArchive& archive, BackupFile& file) {
    static constexpr std::string_view kKeys[] = {"Size", "LastModified", "ProtectionClass"};
    uint64_t values[3] = {};
    bool found[3] = {};
    archive.GetIntegers(kKeys, 3, values, found);
    if (found[0]) file.size = values[0];
    if (found[1] && values[1] <= INT64_MAX) file.modified = static_cast<int64_t>(values[1]);
    if (found[2] && values[2] <= UINT32_MAX) file.protection = static_cast<uint32_t>(values[2]);
}

// The row's columns, the size, time and class from its keyed archive, and with keyBlob
// the archive's wrapped key. False for a row whose identifier names no backup file.
bool RowFile(sqlite3_stmt* statement, bool withKey, BackupFile& file) {
    file.fileID = std::string_view();
    const char* id = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    if (id == nullptr) return false;
    file.fileID = std::string_view(id, static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
    if (!BackupManifest::IsFileIdentifier(file.fileID)) return false;
    const char* domain = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
    const char* path = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
    file.domain = domain != nullptr ? domain : "";
    file.relativePath = path != nullptr ? path : "";
    file.kind = KindOf(sqlite3_column_int(statement, 3));
    file.size = 0;
    file.modified = 0;
    file.protection = 0;
    file.keyBlob.clear();
    const void* blob = sqlite3_column_blob(statement, 4);
    const int bytes = sqlite3_column_bytes(statement, 4);
    if (blob == nullptr || bytes <= 0) return true;
    FileArchive binary;
    if (binary.Parse(blob, static_cast<size_t>(bytes)) && !withKey) {
        ArchiveFields(binary, file);
        return true;
    }
    KeyedArchive archive;
    if (!archive.Parse(static_cast<const char*>(blob), static_cast<size_t>(bytes))) return true;
    ArchiveFields(archive, file);
    if (withKey) archive.GetData("EncryptionKey", file.keyBlob);
    return true;
}

// Column text as a C string, the way a row callback of sqlite3_exec would see it.
const char* ColumnText(sqlite3_stmt* statement, int column) {
    return reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
}

// Column text with its full length, NULs included; a null view for SQL NULL.
std::string_view ColumnBytes(sqlite3_stmt* statement, int column) {
    const char* text = ColumnText(statement, column);
    if (text == nullptr) return std::string_view();
    return std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

}  // namespace

ManifestDb::ManifestDb() : BackupManifest(ManifestType::Db) {}
ManifestDb::~ManifestDb() = default;

int ManifestDb::ReadDb(const char* folder) {
    backupPath_ = folder != nullptr ? folder : "";
    const std::string manifest = Files().ManifestDbPath(backupPath_);
    if (manifest.empty()) return 0;
    SqlitePtr db = OpenBackupDatabase(manifest);
    if (!db) return 0;
    sqlite3_stmt* raw = nullptr;
    // A table without row numbers is read without them; its keys are then looked up by
    // identifier.
    const bool rowids = Files().IsProtected() && sqlite3_prepare_v2(db.get(), kProtectedFilesQuery,
                                                                    -1, &raw, nullptr) == SQLITE_OK;
    if (!rowids && sqlite3_prepare_v2(db.get(), kFilesQuery, -1, &raw, nullptr) != SQLITE_OK) {
        FinishRead();
        return 0;
    }
    StatementPtr statement(raw);
    int step;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        AddRow(ColumnBytes(statement.get(), 0), ColumnText(statement.get(), 1),
               ColumnText(statement.get(), 2), sqlite3_column_int(statement.get(), 3),
               rowids ? sqlite3_column_int64(statement.get(), 4) : -1);
    }
    FinishRead();
    return step == SQLITE_DONE ? 1 : 0;
}

int ManifestDb::Read(const char* folder) {
    return ReadDb(folder);
}

// Rows without an identifier, and rows whose identifier could lead out of the backup
// folder or name something else than its own file ("..outside", "a/../b", a NUL), name
// no backup file and are skipped like absent files.
void ManifestDb::AddRow(std::string_view id, const char* domain, const char* relativePath,
                        int flags, int64_t rowid) {
    if (!IsFileIdentifier(id)) return;
    if (ChecksWhileReading()) {
        scratchPath_.assign(backupPath_);
        scratchPath_.append(id.substr(0, 2));
        scratchPath_.push_back('/');
        scratchPath_.append(id);
        if (!VQIsFileExists(scratchPath_.c_str())) return;
    }

    const size_t number = records_.size();
    DBFileRecord& record = *records_.Add();
    record.fileID = Texts().Keep(id);
    if (relativePath != nullptr) record.relativePath = Texts().Keep(relativePath);
    // Copied rather than shared: rows come in identifier order, so looking each domain up
    // would cost more than the copy.
    if (domain != nullptr) record.domain = Texts().Keep(domain);
    record.flags = flags;
    record.rowid = rowid;
    AddToKeyList(record.relativePath, number);
}

std::string ManifestDb::StoredFilePath(std::string_view fileID) const {
    std::string path;
    path.reserve(backupPath_.size() + 3 + fileID.size());
    path.append(backupPath_).append(fileID.substr(0, 2)).append("/").append(fileID);
    return path;
}

std::string ManifestDb::BackupFilePath(std::string_view fileID) const {
    return Files().ManifestDbFile(std::string(fileID), StoredFilePath(fileID));
}

std::string ManifestDb::ListedFilePath(size_t record, const std::string& stored,
                                       uint64_t storedLength, uint64_t& size) const {
    const DBFileRecord& file = *records_.At(record);
    int64_t plain = -1;
    std::string path =
        Files().ManifestDbListed(file.rowid, file.fileID, stored, storedLength, plain);
    size = path.empty() || plain < 0 ? 0 : static_cast<uint64_t>(plain);
    return path;
}

size_t ManifestDb::RecordCount() const {
    return records_.size();
}

std::string_view ManifestDb::RelativePathAt(size_t record) const {
    return records_.At(record)->relativePath;
}

std::string_view ManifestDb::FileIDAt(size_t record) const {
    return records_.At(record)->fileID;
}

std::string_view ManifestDb::DomainAt(size_t record) const {
    return records_.At(record)->domain;
}

std::string ManifestDb::ManifestPath() const {
    return Files().ManifestPath();
}

bool ManifestDb::VisitFiles(const std::function<void(const BackupFile&)>& visit) const {
    const std::string manifest = ManifestPath();
    SqlitePtr db = manifest.empty() ? nullptr : OpenBackupDatabase(manifest);
    sqlite3_stmt* raw = nullptr;
    if (!db || sqlite3_prepare_v2(db.get(), kFileListQuery, -1, &raw, nullptr) != SQLITE_OK) {
        return false;
    }
    StatementPtr statement(raw);
    BackupFile file;
    int step;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        if (RowFile(statement.get(), false, file)) visit(file);
    }
    return step == SQLITE_DONE;
}

// The texts come from the record as read, since the row's go with its statement.
bool ManifestDb::FindFile(std::string_view fileID, BackupFile& file) const {
    const DBFileRecord* record = byFileID_.Find(records_, fileID);
    if (record == nullptr) return false;
    const std::string manifest = ManifestPath();
    SqlitePtr db = manifest.empty() ? nullptr : OpenBackupDatabase(manifest);
    sqlite3_stmt* raw = nullptr;
    if (!db || sqlite3_prepare_v2(db.get(), kFileQuery, -1, &raw, nullptr) != SQLITE_OK) {
        return false;
    }
    StatementPtr statement(raw);
    sqlite3_bind_text(statement.get(), 1, fileID.data(), static_cast<int>(fileID.size()),
                      SQLITE_TRANSIENT);
    if (sqlite3_step(statement.get()) != SQLITE_ROW ||
        !RowFile(statement.get(), Files().IsProtected(), file)) {
        return false;
    }
    file.fileID = record->fileID;
    file.domain = record->domain;
    file.relativePath = record->relativePath;
    return true;
}
