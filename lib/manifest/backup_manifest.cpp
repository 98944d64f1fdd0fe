#include "backup_manifest.h"

#include "manifest_db.h"
#include "mbdb.h"
#include "path_index.h"
#include "vq_tool.h"

namespace {

// Which readers collect a database: Manifest.mbdb backups predate History.db and the
// newer call store columns, Manifest.db backups no longer carry call_history.db.
struct DatabaseFile {
    DatabaseKey key;
    std::string_view relativePath;
    bool inMbdb;
    bool inDb;
};

const DatabaseFile kDatabaseFiles[] = {
    {DatabaseKey::Calendar, "Library/Calendar/Calendar.sqlitedb", true, true},
    {DatabaseKey::CallHistory, "Library/CallHistory/call_history.db", true, false},
    {DatabaseKey::CallHistoryStore, "Library/CallHistoryDB/CallHistory.storedata", false, true},
    {DatabaseKey::CallHistoryStoreOlder, "Library/CallHistoryDB/CallHistory.storedata", true,
     false},
    {DatabaseKey::Contact, "Library/AddressBook/AddressBook.sqlitedb", true, true},
    {DatabaseKey::Note, "Library/Notes/notes.sqlite", true, true},
    {DatabaseKey::NoteStore, "NoteStore.sqlite", true, true},
    {DatabaseKey::Photo, "Media/PhotoData/Photos.sqlite", true, true},
    {DatabaseKey::Recording, "Media/Recordings/Recordings.db", true, true},
    {DatabaseKey::SafariHistoryPlist, "Library/Safari/History.plist", true, true},
    {DatabaseKey::SafariHistoryDb, "Library/Safari/History.db", false, true},
    {DatabaseKey::SafariBookmark, "Library/Safari/Bookmarks.db", true, true},
    {DatabaseKey::Sms, "Library/SMS/sms.db", true, true},
    {DatabaseKey::CloudRecording, "Media/Recordings/CloudRecordings.db", true, true},
    {DatabaseKey::CloudRecordingGroup, "Recordings/CloudRecordings.db", true, true},
};

// A device may keep several Reminders stores, one per account, each named Data-<id>.sqlite.
constexpr std::string_view kReminderStoreFolder = "Library/Reminders/Container_v1/Stores/";
constexpr std::string_view kReminderStorePrefix = "Data-";
constexpr std::string_view kReminderStoreSuffix = ".sqlite";

bool IsReminderStore(std::string_view relativePath) {
    if (relativePath.substr(0, kReminderStoreFolder.size()) != kReminderStoreFolder) {
        return false;
    }
    std::string_view name = relativePath.substr(kReminderStoreFolder.size());
    return name.size() > kReminderStorePrefix.size() + kReminderStoreSuffix.size() &&
           name.find('/') == std::string_view::npos &&
           name.substr(0, kReminderStorePrefix.size()) == kReminderStorePrefix &&
           name.substr(name.size() - kReminderStoreSuffix.size()) == kReminderStoreSuffix;
}

}  // namespace

BackupManifest::~BackupManifest() = default;

void BackupManifest::SetProtection(bool isProtected, std::shared_ptr<UnlockedBackup> unlocked) {
    files_.Set(isProtected, std::move(unlocked));
}

std::unique_ptr<BackupManifest> BackupManifest::Create(ManifestType type) {
    switch (type) {
        case ManifestType::Mbdb:
            return std::make_unique<Mbdb>();
        case ManifestType::Db:
            return std::make_unique<ManifestDb>();
    }
    return nullptr;
}

std::unique_ptr<BackupManifest> BackupManifest::Create(int32_t manifestKind) {
    if (manifestKind != static_cast<int32_t>(ManifestType::Mbdb) &&
        manifestKind != static_cast<int32_t>(ManifestType::Db)) {
        return nullptr;
    }
    return Create(static_cast<ManifestType>(manifestKind));
}

const std::vector<std::string>& BackupManifest::FileIDs(DatabaseKey key) const {
    return keyLists_[static_cast<size_t>(key)];
}

std::vector<std::string> BackupManifest::DatabasePaths(DatabaseKey key) const {
    const std::vector<std::string>& ids = FileIDs(key);
    std::vector<std::string> paths;
    paths.reserve(ids.size());
    for (const std::string& id : ids) {
        std::string path = BackupFilePath(id);
        if (!path.empty()) paths.push_back(std::move(path));
    }
    return paths;
}

// A file belongs to at most one key of a reader: the database paths a reader knows are
// distinct.
void BackupManifest::AddToKeyList(ManifestType reader, std::string_view relativePath,
                                  const std::string& fileID) {
    for (const DatabaseFile& file : kDatabaseFiles) {
        if (!(reader == ManifestType::Mbdb ? file.inMbdb : file.inDb)) continue;
        if (relativePath == file.relativePath) {
            keyLists_[static_cast<size_t>(file.key)].push_back(fileID);
            return;
        }
    }
    if (IsReminderStore(relativePath)) {
        keyLists_[static_cast<size_t>(DatabaseKey::ReminderStore)].push_back(fileID);
    }
}

bool BackupManifest::FindExact(std::string_view relativePath, Lookup& lookup) const {
    const std::string* fileID = FindFileID(relativePath);
    if (fileID == nullptr) return false;
    std::string path = BackupFilePath(*fileID);
    if (path.empty()) return false;
    lookup.path = std::move(path);
    lookup.size = VQGetFileSize(lookup.path.c_str());
    return true;
}

bool BackupManifest::FindContaining(const PathIndex& index, std::string_view needle, bool nonEmpty,
                                    Lookup& lookup) const {
    std::string path;
    uint64_t size = 0;
    size_t first = index.FindFirst(needle, [&](size_t record) {
        path = BackupFilePath(FileIDAt(record));
        if (path.empty()) return false;
        size = VQGetFileSize(path.c_str());
        return !nonEmpty || size != 0;
    });
    if (first == PathIndex::kNoMatch) return false;
    lookup.path = std::move(path);
    lookup.size = size;
    return true;
}

PathIndex BackupManifest::IndexPaths() const {
    return PathIndex(RelativePaths());
}
