#include "backup_manifest.h"

#include "manifest_db.h"
#include "mbdb.h"
#include "path_hash.h"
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
};

}  // namespace

BackupManifest::BackupManifest() = default;
BackupManifest::~BackupManifest() {
    StopPreparing();
}

void BackupManifest::StopPreparing() {
    if (preparing_.joinable()) preparing_.join();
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
    for (const std::string& id : ids) paths.push_back(BackupFilePath(id));
    return paths;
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
}

void BackupManifest::FinishRead() {
    recordCount_ = RecordCount();
    const uint8_t initial = ChecksWhileReading() ? kPresent : kUntested;
    presence_.reset(new std::atomic<uint8_t>[recordCount_]);
    for (size_t i = 0; i < recordCount_; ++i) presence_[i].store(initial, std::memory_order_relaxed);
    // On a single core the structures are built by the first lookup that needs them.
    if (recordCount_ > 0 && std::thread::hardware_concurrency() > 1) {
        preparing_ = std::thread([this] {
            // A structure that could not be built here (out of memory) is built, or fails
            // inside the library's guard, on the thread of the lookup that needs it.
            try {
                Hash();
                Index();
            } catch (...) {
            }
        });
    }
}

// Two threads may test the same record at once; both find the same answer.
bool BackupManifest::IsPresent(size_t record) const {
    if (record >= recordCount_) return false;
    uint8_t state = presence_[record].load(std::memory_order_relaxed);
    if (state == kUntested) {
        const std::string path = BackupFilePath(FileIDAt(record));
        state = VQIsFileExists(path.c_str()) ? kPresent : kAbsent;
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

// A file that is not empty is present, so one size test settles most records; only an
// empty one needs the existence test as well.
bool BackupManifest::Probe(size_t record, std::string& path, uint64_t& size) const {
    if (record >= recordCount_) return false;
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
    size_t found = Hash().FindLast(relativePath,
                                   [&](size_t record) { return Probe(record, path, size); });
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
        if (!nonEmpty) return Probe(record, path, size);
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
