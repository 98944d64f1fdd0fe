#include "manifest/backup_manifest.h"

#include <algorithm>
#include <mutex>
#include <system_error>
#include <utility>

#include "base/joined_thread.h"
#include "base/thread_stop.h"
#include "base/vq_tool.h"
#include "manifest/database_check.h"
#include "manifest/manifest_db.h"
#include "manifest/mbdb.h"
#include "manifest/path_hash.h"
#include "manifest/path_index.h"
#include "manifest/text_store.h"
#include "protection/protected_files.h"

namespace {

// Which readers collect a database: Manifest.mbdb backups predate History.db and the
// newer call store columns, Manifest.db backups no longer carry call_history.db. A file
// is named by its folder and either its name or, where a device keeps several, the start
// and end of their names.
struct DatabaseFile {
    DatabaseKey key;
    std::string_view folder;
    std::string_view name;  // the whole name; "" when named by namePrefix and nameSuffix
    std::string_view namePrefix;
    std::string_view nameSuffix;
    bool inMbdb;
    bool inDb;
};

const DatabaseFile kDatabaseFiles[] = {
    {DatabaseKey::Calendar, "Library/Calendar/", "Calendar.sqlitedb", "", "", true, true},
    {DatabaseKey::CallHistory, "Library/CallHistory/", "call_history.db", "", "", true, false},
    {DatabaseKey::CallHistoryStore, "Library/CallHistoryDB/", "CallHistory.storedata", "", "",
     false, true},
    {DatabaseKey::CallHistoryStoreOlder, "Library/CallHistoryDB/", "CallHistory.storedata", "", "",
     true, false},
    {DatabaseKey::Contact, "Library/AddressBook/", "AddressBook.sqlitedb", "", "", true, true},
    {DatabaseKey::Note, "Library/Notes/", "notes.sqlite", "", "", true, true},
    {DatabaseKey::NoteStore, "", "NoteStore.sqlite", "", "", true, true},
    {DatabaseKey::Photo, "Media/PhotoData/", "Photos.sqlite", "", "", true, true},
    {DatabaseKey::Recording, "Media/Recordings/", "Recordings.db", "", "", true, true},
    {DatabaseKey::SafariHistoryPlist, "Library/Safari/", "History.plist", "", "", true, true},
    {DatabaseKey::SafariHistoryDb, "Library/Safari/", "History.db", "", "", false, true},
    {DatabaseKey::SafariBookmark, "Library/Safari/", "Bookmarks.db", "", "", true, true},
    {DatabaseKey::Sms, "Library/SMS/", "sms.db", "", "", true, true},
    {DatabaseKey::CloudRecording, "Media/Recordings/", "CloudRecordings.db", "", "", true, true},
    {DatabaseKey::CloudRecordingGroup, "Recordings/", "CloudRecordings.db", "", "", true, true},
    // One Reminders store per account, each named Data-<id>.sqlite.
    {DatabaseKey::ReminderStore, "Library/Reminders/Container_v1/Stores/", "", "Data-", ".sqlite",
     true, true},
};

bool StartsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Whether relativePath names a file directly inside the entry's folder by its name or by
// the start and end of its name (with something between them).
bool Names(const DatabaseFile& file, std::string_view relativePath) {
    if (!StartsWith(relativePath, file.folder)) return false;
    const std::string_view name = relativePath.substr(file.folder.size());
    if (!file.name.empty()) return name == file.name;
    return name.size() > file.namePrefix.size() + file.nameSuffix.size() &&
           name.find('/') == std::string_view::npos && StartsWith(name, file.namePrefix) &&
           EndsWith(name, file.nameSuffix);
}

constexpr size_t kKeyCount = static_cast<size_t>(DatabaseKey::Count);

constexpr std::string_view kLogSuffix = "-wal";

enum Presence : uint8_t { kUntested = 0, kPresent = 1, kAbsent = 2 };

}  // namespace

// Members in the order they may be used by what follows them: the builder thread uses
// the texts and the lookup structures, so it is declared last and joined first.
struct BackupManifest::State {
    TextStore texts;
    ProtectedFiles files;
    FileChecks checks = FileChecks::WhenNeeded;
    std::vector<uint32_t> keyLists[kKeyCount];
    std::vector<uint32_t> logLists[kKeyCount];  // the records of the databases' logs
    std::unique_ptr<std::atomic<uint8_t>[]> presence;
    size_t recordCount = 0;

    // Built on demand, once.
    std::mutex lazyMutex;
    bool idsResolved[kKeyCount] = {};
    std::vector<std::string> presentIds[kKeyCount];
    std::vector<std::string> logIds[kKeyCount];  // per present id, its log's; "" when none
    std::mutex statesMutex;
    int states[kKeyCount] = {};  // DatabaseState + 1; 0 not checked yet
    std::once_flag hashOnce;
    std::unique_ptr<PathHash> hash;
    std::once_flag indexOnce;
    std::unique_ptr<PathIndex> index;
    JoinedThread builder;

    // paths() gives the relative paths of every record, asked only by the one call that
    // builds the structure.
    template <class Paths>
    const PathHash& Hash(const Paths& paths) {
        std::call_once(hashOnce, [&] { hash = std::make_unique<PathHash>(paths()); });
        return *hash;
    }
    template <class Paths>
    const PathIndex& Index(const Paths& paths) {
        std::call_once(indexOnce, [&] { index = std::make_unique<PathIndex>(paths()); });
        return *index;
    }
};

BackupManifest::BackupManifest(ManifestType generation)
    : generation_(generation), state_(std::make_unique<State>()) {}

BackupManifest::~BackupManifest() = default;

ProtectedFiles& BackupManifest::Files() {
    return state_->files;
}

const ProtectedFiles& BackupManifest::Files() const {
    return state_->files;
}

TextStore& BackupManifest::Texts() {
    return state_->texts;
}

bool BackupManifest::ChecksWhileReading() const {
    return state_->checks == FileChecks::WhileReading;
}

void BackupManifest::SetProtection(bool isProtected, std::shared_ptr<UnlockedBackup> unlocked) {
    state_->files.Set(isProtected, std::move(unlocked));
}

void BackupManifest::SetFileChecks(FileChecks checks) {
    state_->checks = checks;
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
    State& state = *state_;
    std::lock_guard<std::mutex> lock(state.lazyMutex);
    if (!state.idsResolved[k]) {
        for (uint32_t record : state.keyLists[k]) {
            if (!IsPresent(record)) continue;
            state.presentIds[k].emplace_back(FileIDAt(record));
            state.logIds[k].push_back(LogFileID(k, record));
        }
        state.idsResolved[k] = true;
    }
    return state.presentIds[k];
}

// A key holds one database, or a few (the Reminders stores), and at most as many logs.
std::string BackupManifest::LogFileID(size_t key, uint32_t record) const {
    const std::string_view path = RelativePathAt(record);
    const std::string_view domain = DomainAt(record);
    for (uint32_t log : state_->logLists[key]) {
        const std::string_view logPath = RelativePathAt(log);
        if (logPath.size() == path.size() + kLogSuffix.size() &&
            logPath.compare(0, path.size(), path) == 0 && DomainAt(log) == domain &&
            IsPresent(log)) {
            return std::string(FileIDAt(log));
        }
    }
    return "";
}

std::vector<DatabasePath> BackupManifest::DatabasePaths(DatabaseKey key) const {
    const std::vector<std::string>& ids = FileIDs(key);
    std::vector<std::string> logs;
    {
        std::lock_guard<std::mutex> lock(state_->lazyMutex);
        logs = state_->logIds[static_cast<size_t>(key)];
    }
    std::vector<DatabasePath> paths;
    paths.reserve(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        DatabasePath database{BackupFilePath(ids[i]), ""};
        if (database.path.empty()) continue;
        if (!logs[i].empty()) database.walPath = BackupFilePath(logs[i]);
        paths.push_back(std::move(database));
    }
    return paths;
}

DatabaseState BackupManifest::StateOf(DatabaseKey key) const {
    const size_t k = static_cast<size_t>(key);
    State& shared = *state_;
    {
        std::lock_guard<std::mutex> lock(shared.statesMutex);
        if (shared.states[k] != 0) return static_cast<DatabaseState>(shared.states[k] - 1);
    }
    const std::vector<std::string>& ids = FileIDs(key);
    DatabaseState state = ids.empty() ? DatabaseState::Absent : DatabaseState::Read;
    for (const std::string& id : ids) {
        const std::string path = BackupFilePath(id);
        if (path.empty() && shared.files.IsProtected()) {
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
    std::lock_guard<std::mutex> lock(shared.statesMutex);
    shared.states[k] = static_cast<int>(state) + 1;
    return state;
}

// A file belongs to at most one key of a reader: the database paths a reader knows are
// distinct.
void BackupManifest::AddToKeyList(std::string_view relativePath, size_t record) {
    const bool log = EndsWith(relativePath, kLogSuffix);
    const std::string_view database =
        log ? relativePath.substr(0, relativePath.size() - kLogSuffix.size()) : relativePath;
    for (const DatabaseFile& file : kDatabaseFiles) {
        if (!(generation_ == ManifestType::Mbdb ? file.inMbdb : file.inDb)) continue;
        if (Names(file, database)) {
            const size_t k = static_cast<size_t>(file.key);
            (log ? state_->logLists[k] : state_->keyLists[k])
                .push_back(static_cast<uint32_t>(record));
            return;
        }
    }
}

void BackupManifest::FinishRead() {
    State& state = *state_;
    state.recordCount = RecordCount();
    const uint8_t initial = ChecksWhileReading() ? kPresent : kUntested;
    state.presence.reset(new std::atomic<uint8_t>[state.recordCount]);
    for (size_t i = 0; i < state.recordCount; ++i)
        state.presence[i].store(initial, std::memory_order_relaxed);
}

// The snapshot is taken here, where the reader is whole; the thread then touches nothing
// but the state, which joins it before its texts go.
void BackupManifest::PrepareLookups(const std::atomic<bool>* stop) {
    State& state = *state_;
    if (state.recordCount == 0 || state.builder.Started()) return;
    // A structure that could not be built there (no thread, out of memory, a stop) is
    // built, or fails inside the library's guard, on the thread of the lookup that needs it.
    try {
        state.builder.Start([&state, stop, snapshot = RelativePaths()]() mutable {
            ThreadStop::Set(stop);
            try {
                if (!ThreadStop::Requested()) state.Hash([&snapshot] { return snapshot; });
                if (!ThreadStop::Requested())
                    state.Index([&snapshot] { return std::move(snapshot); });
            } catch (...) {
            }
        });
    } catch (const std::exception&) {
    }
}

// Two threads may test the same record at once; both find the same answer.
bool BackupManifest::IsPresent(size_t record) const {
    const State& state = *state_;
    if (record >= state.recordCount) return false;
    uint8_t presence = state.presence[record].load(std::memory_order_relaxed);
    if (presence == kUntested) {
        const std::string stored = StoredFilePath(FileIDAt(record));
        presence = VQIsFileExists(stored.c_str()) ? kPresent : kAbsent;
        state.presence[record].store(presence, std::memory_order_relaxed);
    }
    return presence == kPresent;
}

// A file that is not empty is present, so one size test settles most records; only an
// empty one needs the existence test as well. A protected backup's list then reads the
// record's key and plaintext size, the stored file's length already at hand.
bool BackupManifest::Probe(size_t record, std::string& path, uint64_t& size) const {
    const State& state = *state_;
    if (record >= state.recordCount) return false;
    uint8_t presence = state.presence[record].load(std::memory_order_relaxed);
    if (presence == kAbsent) return false;
    std::string stored = StoredFilePath(FileIDAt(record));
    const uint64_t storedLength = VQGetFileSize(stored.c_str());
    if (presence == kUntested) {
        presence = storedLength != 0 || VQIsFileExists(stored.c_str()) ? kPresent : kAbsent;
        state.presence[record].store(presence, std::memory_order_relaxed);
    }
    if (presence != kPresent) return false;
    if (state.files.IsProtected()) {
        path = ListedFilePath(record, stored, storedLength, size);
        return !path.empty();
    }
    path = std::move(stored);
    size = storedLength;
    return true;
}

void BackupManifest::Find(FileLookup what, std::vector<Lookup>& lookups) const {
    const PathRule* rule = PathRule::For(what, generation_);
    if (rule == nullptr) return;
    for (Lookup& lookup : lookups) {
        if (!rule->prefix.empty()) lookup.queryPath.insert(0, rule->prefix);
        std::string_view query(lookup.queryPath);
        bool found = false;
        if (query.size() >= rule->shortest) {
            query.remove_prefix(std::min(rule->dropFront, query.size()));
            if (rule->nameOnly) query.remove_prefix(query.rfind('/') + 1);
            found = rule->match == PathRule::Match::Exact
                        ? FindExact(query, lookup)
                        : FindContaining(query, rule->nonEmptyFile, lookup);
        }
        lookup.keep = found ? rule->keepEmpty || lookup.size != 0 : rule->keepUnfound;
    }
}

bool BackupManifest::FindExact(std::string_view relativePath, Lookup& lookup) const {
    std::string path;
    uint64_t size = 0;
    size_t found =
        state_->Hash([this] { return RelativePaths(); }).FindLast(relativePath, [&](size_t record) {
            return Probe(record, path, size);
        });
    if (found == PathHash::kNoMatch) return false;
    lookup.path = std::move(path);
    lookup.size = size;
    return true;
}

bool BackupManifest::FindContaining(std::string_view piece, bool nonEmpty, Lookup& lookup) const {
    std::string path;
    uint64_t size = 0;
    const PathIndex& index = state_->Index([this] { return RelativePaths(); });
    size_t first = index.FindFirst(piece, [&](size_t record) {
        if (!nonEmpty || state_->files.IsProtected())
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
    paths.reserve(state_->recordCount);
    for (size_t i = 0; i < state_->recordCount; ++i) paths.push_back(RelativePathAt(i));
    return paths;
}

bool BackupManifest::WritePlaintext(const BackupFile& file, int out) const {
    if (!IsFileIdentifier(file.fileID)) return false;
    return Files().WritePlaintext(StoredFilePath(file.fileID), file.keyBlob, file.size, out);
}

bool BackupManifest::IsProtected() const {
    return Files().IsProtected();
}
