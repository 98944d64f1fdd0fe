#include "manifest/backup_manifest.h"

#include <system_error>

#include "base/vq_tool.h"
#include "manifest/database_check.h"
#include "manifest/manifest_db.h"
#include "manifest/mbdb.h"
#include "manifest/path_hash.h"
#include "manifest/path_index.h"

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

BackupManifest::BackupManifest() = default;
BackupManifest::~BackupManifest() {
    StopPreparing();
}

void BackupManifest::StopPreparing() {
    if (preparing_.joinable()) preparing_.join();
}

void BackupManifest::SetProtection(bool isProtected, std::shared_ptr<UnlockedBackup> unlocked) {
    files_.Set(isProtected, std::move(unlocked));
}

void BackupManifest::SetFileChecks(FileChecks checks) {
    checks_ = checks;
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

bool BackupManifest::IsFileIdentifier(std::string_view id) {
    return !id.empty() && id.front() != '.' && id.find('/') == std::string_view::npos &&
           id.find('\0') == std::string_view::npos;
}

const std::vector<std::string>& BackupManifest::FileIDs(DatabaseKey key) const {
    const size_t k = static_cast<size_t>(key);
    std::lock_guard<std::mutex> lock(lazyMutex_);
    if (!idsResolved_[k]) {
        for (uint32_t record : keyLists_[k]) {
            if (IsPresent(record)) presentIds_[k].emplace_back(FileIDAt(record));
        }
        idsResolved_[k] = true;
    }
    return presentIds_[k];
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

DatabaseState BackupManifest::StateOf(DatabaseKey key) const {
    const size_t k = static_cast<size_t>(key);
    {
        std::lock_guard<std::mutex> lock(statesMutex_);
        if (states_[k] != 0) return static_cast<DatabaseState>(states_[k] - 1);
    }
    const std::vector<std::string>& ids = FileIDs(key);
    DatabaseState state = ids.empty() ? DatabaseState::Absent : DatabaseState::Read;
    for (const std::string& id : ids) {
        const std::string path = BackupFilePath(id);
        if (path.empty() && files_.IsProtected()) {
            // The reason why (no usable key, a cut file, no room for the copy) is logged
            // where the copy failed.
            state = DatabaseState::NotDecrypted;
        } else if (path.empty() && state == DatabaseState::Read) {
            state = DatabaseState::Damaged;
        } else if (!DatabaseCheck::IsSound(path, key == DatabaseKey::SafariHistoryPlist) &&
                   state == DatabaseState::Read) {
            state = DatabaseState::Damaged;
        }
    }
    std::lock_guard<std::mutex> lock(statesMutex_);
    states_[k] = static_cast<int>(state) + 1;
    return state;
}

// A file belongs to at most one key of a reader: the database paths a reader knows are
// distinct.
void BackupManifest::AddToKeyList(ManifestType reader, std::string_view relativePath,
                                  size_t record) {
    for (const DatabaseFile& file : kDatabaseFiles) {
        if (!(reader == ManifestType::Mbdb ? file.inMbdb : file.inDb)) continue;
        if (relativePath == file.relativePath) {
            keyLists_[static_cast<size_t>(file.key)].push_back(static_cast<uint32_t>(record));
            return;
        }
    }
    if (IsReminderStore(relativePath)) {
        keyLists_[static_cast<size_t>(DatabaseKey::ReminderStore)].push_back(
            static_cast<uint32_t>(record));
    }
}

void BackupManifest::FinishRead() {
    recordCount_ = RecordCount();
    const uint8_t initial = ChecksWhileReading() ? kPresent : kUntested;
    presence_.reset(new std::atomic<uint8_t>[recordCount_]);
    for (size_t i = 0; i < recordCount_; ++i)
        presence_[i].store(initial, std::memory_order_relaxed);
}

void BackupManifest::PrepareLookups() {
    if (recordCount_ == 0 || preparing_.joinable()) return;
    // A structure that could not be built there (no thread, out of memory) is built, or
    // fails inside the library's guard, on the thread of the lookup that needs it.
    try {
        preparing_ = std::thread([this] {
            try {
                Hash();
                Index();
            } catch (...) {
            }
        });
    } catch (const std::system_error&) {
    }
}

// Two threads may test the same record at once; both find the same answer.
bool BackupManifest::IsPresent(size_t record) const {
    if (record >= recordCount_) return false;
    uint8_t state = presence_[record].load(std::memory_order_relaxed);
    if (state == kUntested) {
        const std::string stored = StoredFilePath(FileIDAt(record));
        state = VQIsFileExists(stored.c_str()) ? kPresent : kAbsent;
        presence_[record].store(state, std::memory_order_relaxed);
    }
    return state == kPresent;
}

std::vector<size_t> BackupManifest::PresentRecords() const {
    std::vector<size_t> present;
    for (size_t i = 0; i < recordCount_; ++i) {
        if (IsPresent(i)) present.push_back(i);
    }
    return present;
}

const PathHash& BackupManifest::Hash() const {
    std::call_once(hashOnce_, [this] { hash_ = std::make_unique<PathHash>(RelativePaths()); });
    return *hash_;
}

// A file that is not empty is present, so one size test settles most records of an
// unprotected backup; only an empty one needs the existence test as well. A protected
// backup's stored file is tested before a readable copy of it is asked for.
bool BackupManifest::Probe(size_t record, std::string& path, uint64_t& size) const {
    if (record >= recordCount_) return false;
    if (files_.IsProtected()) {
        if (!IsPresent(record)) return false;
        path = BackupFilePath(FileIDAt(record));
        size = path.empty() ? 0 : VQGetFileSize(path.c_str());
        return !path.empty();
    }
    uint8_t state = presence_[record].load(std::memory_order_relaxed);
    if (state == kAbsent) return false;
    path = BackupFilePath(FileIDAt(record));
    size = VQGetFileSize(path.c_str());
    if (state == kUntested) {
        state = size != 0 || VQIsFileExists(path.c_str()) ? kPresent : kAbsent;
        presence_[record].store(state, std::memory_order_relaxed);
    }
    return state == kPresent;
}

bool BackupManifest::FindExact(std::string_view relativePath, Lookup& lookup) const {
    std::string path;
    uint64_t size = 0;
    size_t found =
        Hash().FindLast(relativePath, [&](size_t record) { return Probe(record, path, size); });
    if (found == PathHash::kNoMatch) return false;
    lookup.path = std::move(path);
    lookup.size = size;
    return true;
}

bool BackupManifest::FindContaining(const PathIndex& index, std::string_view needle, bool nonEmpty,
                                    Lookup& lookup) const {
    std::string path;
    uint64_t size = 0;
    size_t first = index.FindFirst(needle, [&](size_t record) {
        if (!nonEmpty || files_.IsProtected())
            return Probe(record, path, size) && (!nonEmpty || size != 0);
        // Only the size counts here: an empty file and an absent one are both passed over.
        path = BackupFilePath(FileIDAt(record));
        size = VQGetFileSize(path.c_str());
        return size != 0;
    });
    if (first == PathIndex::kNoMatch) return false;
    lookup.path = std::move(path);
    lookup.size = size;
    return true;
}

std::vector<std::string_view> BackupManifest::RelativePaths() const {
    std::vector<std::string_view> paths;
    paths.reserve(recordCount_);
    for (size_t i = 0; i < recordCount_; ++i) paths.push_back(RelativePathAt(i));
    return paths;
}

const PathIndex& BackupManifest::Index() const {
    std::call_once(indexOnce_, [this] { index_ = std::make_unique<PathIndex>(RelativePaths()); });
    return *index_;
}
