#include "kinds/recording.h"

#include <sqlite3.h>

#include <set>
#include <string>

#include "base/backup_database.h"
#include "base/date_text.h"
#include "base/plist_file.h"
#include "base/row_value.h"
#include "kinds/recovered_database.h"

namespace {

const char kRecordingQuery[] = "select ZDATE,ZDURATION,ZPATH,ZCUSTOMLABEL from ZRECORDING";

// Newer stores keep the title the user gave in ZENCRYPTEDTITLE (plain text despite the
// name); the first store generation has only ZCUSTOMLABEL. A deleted recording stays for
// about 30 days with the date it goes for good in ZEVICTIONDATE; each query is tried with
// that column, then without.
const char* const kCloudRecordingQueries[] = {
    ("select ZDATE,ZDURATION,ZPATH,coalesce(nullif(ZENCRYPTEDTITLE,''),ZCUSTOMLABEL),ZEVICTIONDATE "
     "from ZCLOUDRECORDING"),
    ("select ZDATE,ZDURATION,ZPATH,coalesce(nullif(ZENCRYPTEDTITLE,''),ZCUSTOMLABEL),NULL from "
     "ZCLOUDRECORDING"),
    "select ZDATE,ZDURATION,ZPATH,ZCUSTOMLABEL,ZEVICTIONDATE from ZCLOUDRECORDING",
    "select ZDATE,ZDURATION,ZPATH,ZCUSTOMLABEL,NULL from ZCLOUDRECORDING",
};
const char kRecentlyDeleted[] = "recently-deleted";

const char kMediaRecordingsFolder[] = "Media/Recordings/";
const char kGroupRecordingsFolder[] = "Recordings/";

// The memo of one row of either database; null when the row names no file.
std::unique_ptr<VoiceMemos> MemoOf(char** values) {
    if (values[2] == nullptr || values[2][0] == '\0') return nullptr;
    auto memo = std::make_unique<VoiceMemos>();
    memo->date = Kind::TakeText(Convert2001GMTtoDate(GetZeroIntIsNull(values[0])));
    memo->instant = UnixSecondsOf2001(GetZeroIntIsNull(values[0]));
    int seconds = GetZeroIntIsNull(values[1]);
    memo->duration = Kind::TakeText(ConvertSecondsToTime(seconds > 0 ? seconds : 0));
    memo->title = GetEmptyStringIsNull(values[3]);
    memo->devicePath = values[2];
    memo->name = memo->devicePath.substr(memo->devicePath.rfind('/') + 1);
    return memo;
}

struct CloudContext {
    std::vector<std::unique_ptr<VoiceMemos>>* memos;
    const char* folder;
    bool evicted;  // the deleted recordings, else the live ones
};

int CloudRecordingCallback(void* context, int count, char** values, char**) {
    if (count < 5) return 0;
    auto* cloud = static_cast<CloudContext*>(context);
    if ((values[4] != nullptr) != cloud->evicted) return 0;
    std::unique_ptr<VoiceMemos> memo = MemoOf(values);
    if (memo == nullptr || memo->name.empty()) return 0;
    memo->folder = cloud->folder;
    cloud->memos->push_back(std::move(memo));
    return 0;
}

}  // namespace

Recording::Recording() = default;
Recording::~Recording() = default;

plist_t Recording::FindContent(void* device, int) {
    ReadOnce(static_cast<const BackupDevice*>(device));
    return ConvertToPlist();
}

bool Recording::StreamContent(void* device, int, const ItemSink& sink) {
    ReadOnce(static_cast<const BackupDevice*>(device));
    return StreamEach(
        memos_.size(), [&](size_t i) { return MemoDict(*memos_[i]); }, sink);
}

void Recording::ReadOnce(const BackupDevice* record) {
    if (!memos_.empty()) return;
    for (const DatabasePath& database : DatabasePaths(record, DatabaseKey::Recording)) {
        AddRecordingList(database);
    }
    for (const DatabasePath& database : DatabasePaths(record, DatabaseKey::CloudRecording)) {
        AddCloudRecordingList(database, kMediaRecordingsFolder);
    }
    for (const DatabasePath& database : DatabasePaths(record, DatabaseKey::CloudRecordingGroup)) {
        AddCloudRecordingList(database, kGroupRecordingsFolder);
    }
    ResolveFiles(record);
}

void Recording::AddRecordingList(const DatabasePath& database) {
    SqlitePtr db = OpenBackupDatabase(database.path, database.walPath);
    if (db == nullptr) return;
    RunQuery(db.get(), kRecordingQuery, RecordingDbCallback, &memos_);
}

plist_t Recording::FindDeletedContent(void* device, int) {
    auto* record = static_cast<const BackupDevice*>(device);
    plist_t array = plist_new_array();
    const BackupManifest* manifest = ManifestOf(record);
    if (manifest == nullptr) return array;
    const std::pair<DatabaseKey, const char*> stores[] = {
        {DatabaseKey::CloudRecording, kMediaRecordingsFolder},
        {DatabaseKey::CloudRecordingGroup, kGroupRecordingsFolder}};
    MemoList evicted;
    for (const auto& store : stores) {
        for (const DatabasePath& database : DatabasePaths(record, store.first)) {
            ReadCloudRecordings(database, store.second, &evicted, true);
        }
    }
    AppendFound(*manifest, evicted, kRecentlyDeleted, array);
    for (const auto& store : stores) {
        for (const DatabasePath& database : DatabasePaths(record, store.first)) {
            AddRecoveredRecordings(*manifest, database, store.second, array);
        }
    }
    return array;
}

void Recording::AddRecoveredRecordings(const BackupManifest& manifest, const DatabasePath& database,
                                       const char* folder, plist_t array) {
    SqlitePtr live = OpenBackupDatabase(database.path, database.walPath);
    std::vector<RecoveredRecord> records;
    if (!live || !RecoveredRecords(database, &records)) return;
    for (auto origin : {RecoveredDatabase::Origin::FreeSpace, RecoveredDatabase::Origin::Wal}) {
        SqlitePtr db = RecoveredDatabase::Build(live.get(), records, origin, {"ZCLOUDRECORDING"});
        MemoList recovered;
        // Every recovered row is a deleted recording, whether it was in Recently Deleted.
        for (bool evicted : {false, true}) {
            CloudContext context{&recovered, folder, evicted};
            for (const char* query : kCloudRecordingQueries) {
                if (RunQuery(db.get(), query, CloudRecordingCallback, &context)) break;
            }
        }
        AppendFound(manifest, recovered, RecoveredDatabase::OriginName(origin), array);
    }
}

void Recording::AppendFound(const BackupManifest& manifest, MemoList& cloud, const char* from,
                            plist_t array) {
    MemoList kept;
    ResolveCloudFiles(manifest, cloud, kept);
    for (const auto& memo : kept) {
        plist_t dict = MemoDict(*memo);
        MarkDeleted(dict, from, "");
        plist_array_append_item(array, dict);
    }
}

void Recording::AddCloudRecordingList(const DatabasePath& database, const char* folder) {
    ReadCloudRecordings(database, folder, &memos_, false);
}

void Recording::ReadCloudRecordings(const DatabasePath& database, const char* folder,
                                    MemoList* memos, bool evicted) {
    SqlitePtr db = OpenBackupDatabase(database.path, database.walPath);
    if (db == nullptr) return;
    CloudContext context{memos, folder, evicted};
    for (const char* query : kCloudRecordingQueries) {
        if (RunQuery(db.get(), query, CloudRecordingCallback, &context)) return;
    }
}

int Recording::RecordingDbCallback(void* context, int count, char** values, char**) {
    if (count < 4) return 0;
    std::unique_ptr<VoiceMemos> memo = MemoOf(values);
    // Recordings.db always stores full device paths.
    if (memo == nullptr || memo->name.empty() || memo->name.size() == memo->devicePath.size()) {
        return 0;
    }
    static_cast<MemoList*>(context)->push_back(std::move(memo));
    return 0;
}

// The manifest finds each memo's file; memos whose file is missing or empty are dropped.
void Recording::ResolveFiles(const BackupDevice* device) {
    const BackupManifest* manifest = ManifestOf(device);
    if (manifest == nullptr || memos_.empty()) return;
    MemoList listed;
    MemoList cloud;
    for (auto& memo : memos_) (memo->folder.empty() ? listed : cloud).push_back(std::move(memo));
    std::vector<BackupManifest::Lookup> lookups(listed.size());
    for (size_t i = 0; i < listed.size(); ++i) lookups[i].queryPath = listed[i]->devicePath;
    manifest->Find(FileLookup::VoiceMemo, lookups);
    KeepFound(listed, lookups);
    ResolveCloudFiles(*manifest, cloud, listed);
    memos_ = std::move(listed);
}

// A stored path is either relative to the database's folder or a full device path, whose
// file then lies in that folder under its file name.
void Recording::ResolveCloudFiles(const BackupManifest& manifest, MemoList& cloud, MemoList& kept) {
    std::set<std::string> taken;
    for (const auto& memo : kept) taken.insert(memo->path);
    for (auto& memo : cloud) {
        const bool full = memo->devicePath[0] == '/';
        BackupManifest::Lookup lookup;
        if (!manifest.FindExact(memo->folder + (full ? memo->name : memo->devicePath), lookup) ||
            lookup.size == 0 || !taken.insert(lookup.path).second) {
            continue;
        }
        memo->path = std::move(lookup.path);
        memo->size = lookup.size;
        kept.push_back(std::move(memo));
    }
}

plist_t Recording::ConvertToPlist() const {
    if (memos_.empty()) return nullptr;
    return ArrayOf(memos_.size(), [&](size_t i) { return MemoDict(*memos_[i]); });
}

plist_t Recording::MemoDict(const VoiceMemos& memo) {
    plist_t dict = plist_new_dict();
    InsertPlistDictString(dict, "date", memo.date.c_str());
    InsertPlistDictString(dict, "date_iso", Kind::TakeText(Iso1970Instant(memo.instant)).c_str());
    InsertPlistDictString(dict, "title", memo.title.c_str());
    InsertPlistDictString(dict, "duration", memo.duration.c_str());
    InsertPlistDictString(dict, "name", memo.name.c_str());
    InsertPlistDictString(dict, "path", memo.path.c_str());
    plist_dict_set_item(dict, "size", plist_new_uint(memo.size));
    return dict;
}
