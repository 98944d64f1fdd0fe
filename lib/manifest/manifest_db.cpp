#include "manifest/manifest_db.h"

#include <sqlite3.h>

#include <memory>
#include <string_view>

#include "base/backup_database.h"
#include "base/quarn_handles.h"
#include "base/vq_tool.h"
#include "manifest/text_store.h"
#include "protection/protected_files.h"

namespace {

const char kFilesQuery[] = "select fileID,domain,relativePath,flags from Files";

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
    if (sqlite3_prepare_v2(db.get(), kFilesQuery, -1, &raw, nullptr) != SQLITE_OK) {
        FinishRead();
        return 0;
    }
    StatementPtr statement(raw);
    int step;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        AddRow(ColumnBytes(statement.get(), 0), ColumnText(statement.get(), 1),
               ColumnText(statement.get(), 2), sqlite3_column_int(statement.get(), 3));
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
                        int flags) {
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

size_t ManifestDb::RecordCount() const {
    return records_.size();
}

std::string_view ManifestDb::RelativePathAt(size_t record) const {
    return records_.At(record)->relativePath;
}

std::string_view ManifestDb::FileIDAt(size_t record) const {
    return records_.At(record)->fileID;
}
