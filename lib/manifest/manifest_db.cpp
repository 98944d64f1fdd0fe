#include "manifest_db.h"

#include <sqlite3.h>

#include <memory>
#include <string_view>

#include "backup_database.h"
#include "path_index.h"
#include "quarn_handles.h"
#include "vq_tool.h"

namespace {

const char kFilesQuery[] = "select fileID,domain,relativePath,flags from Files";

// Column text as a C string, the way a row callback of sqlite3_exec would see it.
const char* ColumnText(sqlite3_stmt* statement, int column) {
    return reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
}

const char kMediaPrefix[] = "Media/";

// Length of the home folder prefix ("/var/mobile/") that device paths carry in front of
// the relative paths.
constexpr size_t kHomePrefixLength = 12;

}  // namespace

ManifestDb::ManifestDb() = default;
ManifestDb::~ManifestDb() = default;

int ManifestDb::ReadDb(const char* folder) {
    backupPath_ = folder != nullptr ? folder : "";
    const std::string manifest = files_.ManifestDbPath(backupPath_);
    if (manifest.empty()) return 0;
    SqlitePtr db = OpenBackupDatabase(manifest);
    if (!db) return 0;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db.get(), kFilesQuery, -1, &raw, nullptr) != SQLITE_OK) return 0;
    StatementPtr statement(raw);
    int step;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        AddRow(ColumnText(statement.get(), 0), ColumnText(statement.get(), 1),
               ColumnText(statement.get(), 2), sqlite3_column_int(statement.get(), 3));
    }
    // The map first: its sorting space is given back before the list takes its own.
    map_.Build(records_);
    list_.clear();
    list_.reserve(records_.size());
    for (size_t i = 0; i < records_.size(); ++i) list_.push_back(records_.At(i));
    return step == SQLITE_DONE ? 1 : 0;
}

int ManifestDb::Read(const char* folder) {
    return ReadDb(folder);
}

// Rows without an identifier, and rows whose identifier would lead out of the backup
// folder (a "/" in it), name no backup file and are skipped like absent files.
void ManifestDb::AddRow(const char* fileID, const char* domain, const char* relativePath,
                        int flags) {
    if (fileID == nullptr) return;
    std::string_view id(fileID);
    if (id.find('/') != std::string_view::npos) return;
    scratchPath_.assign(backupPath_);
    scratchPath_.append(id.substr(0, 2));
    scratchPath_.push_back('/');
    scratchPath_.append(id);
    if (!VQIsFileExists(scratchPath_.c_str())) return;

    DBFileRecord& record = *records_.Add();
    record.fileID = std::string(id);
    if (relativePath != nullptr) record.relativePath = std::string(relativePath);
    if (domain != nullptr) record.domain = std::string(domain);
    record.flags = flags;
    AddToKeyList(ManifestType::Db, record.relativePath, record.fileID);
}

const ManifestDb::PathKeyMap& ManifestDb::GetQueryPathKeyMap() const {
    return map_;
}
const std::vector<ManifestDb::DBFileRecord*>& ManifestDb::GetContentList() const {
    return list_;
}
const std::vector<std::string>& ManifestDb::GetCalendarKey() const {
    return FileIDs(DatabaseKey::Calendar);
}
const std::vector<std::string>& ManifestDb::GetCallHistoryStoreDbKey() const {
    return FileIDs(DatabaseKey::CallHistoryStore);
}
const std::vector<std::string>& ManifestDb::GetContactKey() const {
    return FileIDs(DatabaseKey::Contact);
}
const std::vector<std::string>& ManifestDb::GetNoteKey() const {
    return FileIDs(DatabaseKey::Note);
}
const std::vector<std::string>& ManifestDb::GetNoteStoreKey() const {
    return FileIDs(DatabaseKey::NoteStore);
}
const std::vector<std::string>& ManifestDb::GetPhotoKey() const {
    return FileIDs(DatabaseKey::Photo);
}
const std::vector<std::string>& ManifestDb::GetRecordingKey() const {
    return FileIDs(DatabaseKey::Recording);
}
const std::vector<std::string>& ManifestDb::GetSafariHistoryPlistKey() const {
    return FileIDs(DatabaseKey::SafariHistoryPlist);
}
const std::vector<std::string>& ManifestDb::GetSafariHistoryDbKey() const {
    return FileIDs(DatabaseKey::SafariHistoryDb);
}
const std::vector<std::string>& ManifestDb::GetSafariBookmarkKey() const {
    return FileIDs(DatabaseKey::SafariBookmark);
}
const std::vector<std::string>& ManifestDb::GetSmsKey() const {
    return FileIDs(DatabaseKey::Sms);
}

std::string ManifestDb::BackupFilePath(const std::string& fileID) const {
    return files_.ManifestDbFile(fileID, backupPath_ + fileID.substr(0, 2) + "/" + fileID);
}

const std::string* ManifestDb::FindFileID(std::string_view relativePath) const {
    auto found = map_.find(relativePath);
    return found == map_.end() ? nullptr : &found->second->fileID;
}

std::vector<std::string_view> ManifestDb::RelativePaths() const {
    std::vector<std::string_view> paths;
    paths.reserve(list_.size());
    for (const DBFileRecord* record : list_) paths.emplace_back(record->relativePath);
    return paths;
}

const std::string& ManifestDb::FileIDAt(size_t record) const {
    return list_[record]->fileID;
}

void ManifestDb::FindPictures(std::vector<Lookup>& pictures) const {
    std::unique_ptr<PathIndex> index;
    for (Lookup& picture : pictures) {
        if (picture.cameraRoll) {
            picture.queryPath.insert(0, kMediaPrefix);
            picture.keep = FindExact(picture.queryPath, picture);
            continue;
        }
        if (index == nullptr) index = std::make_unique<PathIndex>(IndexPaths());
        picture.keep = FindContaining(*index, picture.queryPath, true, picture);
    }
}

void ManifestDb::FindAttachments(std::vector<Lookup>& attachments) const {
    for (Lookup& attachment : attachments) {
        attachment.keep =
            attachment.queryPath.size() >= 3 && FindExact(attachment.queryPath, attachment);
    }
}

void ManifestDb::FindVoiceMemos(std::vector<Lookup>& memos) const {
    for (Lookup& memo : memos) {
        memo.keep = memo.queryPath.size() >= kHomePrefixLength &&
                    FindExact(std::string_view(memo.queryPath).substr(kHomePrefixLength), memo) &&
                    memo.size != 0;
    }
}
