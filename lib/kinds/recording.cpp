#include "recording.h"

#include <sqlite3.h>

#include <string>

#include "backup_database.h"
#include "date_text.h"
#include "plist_file.h"
#include "row_value.h"

namespace {

const char kRecordingQuery[] = "select ZDATE,ZDURATION,ZPATH,ZCUSTOMLABEL from ZRECORDING";

}  // namespace

Recording::Recording() = default;
Recording::~Recording() = default;

plist_t Recording::FindContent(void* device, int) {
    if (!memos_.empty()) return ConvertToPlist();
    auto* record = static_cast<const BackupDevice*>(device);
    for (const std::string& path : DatabasePaths(record, DatabaseKey::Recording)) {
        AddRecordingList(path.c_str());
    }
    ResolveFiles(record);
    return ConvertToPlist();
}

void Recording::AddRecordingList(const char* path) {
    SqlitePtr db = OpenBackupDatabase(path);
    if (db == nullptr) return;
    RunQuery(db.get(), kRecordingQuery, RecordingDbCallback, &memos_);
}

int Recording::RecordingDbCallback(void* context, int count, char** values, char**) {
    if (count < 4 || values[2] == nullptr || values[2][0] == '\0') return 0;
    std::string devicePath = values[2];
    size_t slash = devicePath.rfind('/');
    if (slash == std::string::npos || slash + 1 == devicePath.size()) return 0;
    auto memo = std::make_unique<VoiceMemos>();
    memo->date = TakeText(Convert2001GMTtoDate(GetZeroIntIsNull(values[0])));
    int seconds = GetZeroIntIsNull(values[1]);
    memo->duration = TakeText(ConvertSecondsToTime(seconds > 0 ? seconds : 0));
    memo->title = GetEmptyStringIsNull(values[3]);
    memo->name = devicePath.substr(slash + 1);
    memo->devicePath = std::move(devicePath);
    static_cast<MemoList*>(context)->push_back(std::move(memo));
    return 0;
}

// The manifest finds each memo's file; memos whose file is missing or empty are dropped.
void Recording::ResolveFiles(const BackupDevice* device) {
    const BackupManifest* manifest = ManifestOf(device);
    if (manifest == nullptr || memos_.empty()) return;
    std::vector<BackupManifest::Lookup> lookups(memos_.size());
    for (size_t i = 0; i < memos_.size(); ++i) lookups[i].queryPath = memos_[i]->devicePath;
    manifest->FindVoiceMemos(lookups);
    KeepFound(memos_, lookups);
}

plist_t Recording::ConvertToPlist() const {
    if (memos_.empty()) return nullptr;
    plist_t array = plist_new_array();
    for (const auto& memo : memos_) {
        plist_t dict = plist_new_dict();
        InsertPlistDictString(dict, "date", memo->date.c_str());
        InsertPlistDictString(dict, "title", memo->title.c_str());
        InsertPlistDictString(dict, "duration", memo->duration.c_str());
        InsertPlistDictString(dict, "name", memo->name.c_str());
        InsertPlistDictString(dict, "path", memo->path.c_str());
        plist_dict_set_item(dict, "size", plist_new_uint(memo->size));
        plist_array_append_item(array, dict);
    }
    return array;
}
