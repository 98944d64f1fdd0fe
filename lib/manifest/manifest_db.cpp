#include "manifest_db.h"

#include <sqlite3.h>

#include <string_view>

#include "backup_database.h"
#include "quarn_handles.h"
#include "vq_tool.h"

namespace {

const char kFilesQuery[] = "select fileID,domain,relativePath,flags from Files";

// Column text as a C string, the way a row callback of sqlite3_exec would see it.
const char* ColumnText(sqlite3_stmt* statement, int column) {
    return reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
}

}  // namespace

struct ManifestDb::KeyList {
    std::string_view relativePath;
    std::vector<std::string> ManifestDb::*list;
};

// In this order the first exact match wins; the paths are distinct, so order only matters
// for speed.
const ManifestDb::KeyList ManifestDb::kKeyLists[] = {
    {"Library/Calendar/Calendar.sqlitedb", &ManifestDb::calendarKey_},
    {"Library/CallHistoryDB/CallHistory.storedata", &ManifestDb::callHistoryStoreDbKey_},
    {"Library/AddressBook/AddressBook.sqlitedb", &ManifestDb::contactKey_},
    {"Library/Notes/notes.sqlite", &ManifestDb::noteKey_},
    {"NoteStore.sqlite", &ManifestDb::noteStoreKey_},
    {"Media/PhotoData/Photos.sqlite", &ManifestDb::photoKey_},
    {"Media/Recordings/Recordings.db", &ManifestDb::recordingKey_},
    {"Library/Safari/History.plist", &ManifestDb::safariHistoryPlistKey_},
    {"Library/Safari/History.db", &ManifestDb::safariHistoryDbKey_},
    {"Library/Safari/Bookmarks.db", &ManifestDb::safariBookmarkKey_},
    {"Library/SMS/sms.db", &ManifestDb::smsKey_},
};

ManifestDb::ManifestDb() = default;
ManifestDb::~ManifestDb() = default;

int ManifestDb::ReadDb(const char* folder) {
    backupPath_ = folder != nullptr ? folder : "";
    SqlitePtr db = OpenBackupDatabase(backupPath_ + "Manifest.db");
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
    AddToKeyList(record);
}

void ManifestDb::AddToKeyList(const DBFileRecord& record) {
    for (const KeyList& key : kKeyLists) {
        if (record.relativePath == key.relativePath) {
            (this->*key.list).push_back(record.fileID);
            return;
        }
    }
}

const ManifestDb::PathKeyMap& ManifestDb::GetQueryPathKeyMap() const {
    return map_;
}
const std::vector<ManifestDb::DBFileRecord*>& ManifestDb::GetContentList() const {
    return list_;
}
const std::vector<std::string>& ManifestDb::GetCalendarKey() const {
    return calendarKey_;
}
const std::vector<std::string>& ManifestDb::GetCallHistoryStoreDbKey() const {
    return callHistoryStoreDbKey_;
}
const std::vector<std::string>& ManifestDb::GetContactKey() const {
    return contactKey_;
}
const std::vector<std::string>& ManifestDb::GetNoteKey() const {
    return noteKey_;
}
const std::vector<std::string>& ManifestDb::GetNoteStoreKey() const {
    return noteStoreKey_;
}
const std::vector<std::string>& ManifestDb::GetPhotoKey() const {
    return photoKey_;
}
const std::vector<std::string>& ManifestDb::GetRecordingKey() const {
    return recordingKey_;
}
const std::vector<std::string>& ManifestDb::GetSafariHistoryPlistKey() const {
    return safariHistoryPlistKey_;
}
const std::vector<std::string>& ManifestDb::GetSafariHistoryDbKey() const {
    return safariHistoryDbKey_;
}
const std::vector<std::string>& ManifestDb::GetSafariBookmarkKey() const {
    return safariBookmarkKey_;
}
const std::vector<std::string>& ManifestDb::GetSmsKey() const {
    return smsKey_;
}
