#include "recording.h"

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "backup_database.h"
#include "date_text.h"
#include "path_index.h"
#include "plist_file.h"
#include "row_value.h"
#include "vq_tool.h"

namespace {

const char kRecordingQuery[] = "select ZDATE,ZDURATION,ZPATH,ZCUSTOMLABEL from ZRECORDING";

// Length of the home folder prefix ("/var/mobile/") that device paths carry in front of
// the relative paths of a Manifest.db.
constexpr size_t kHomePrefixLength = 12;

// Sets the memo's file from a backup file; false when that file is missing or empty.
bool AttachFile(VoiceMemos* memo, std::string path) {
    memo->size = VQGetFileSize(path.c_str());
    memo->path = std::move(path);
    return memo->size != 0;
}

}  // namespace

Recording::Recording() = default;
Recording::~Recording() = default;

plist_t Recording::FindContent(void* device, int) {
    if (!memos_.empty()) return ConvertToPlist();
    auto* record = static_cast<const BackupDevice*>(device);
    for (const std::string& path :
         DatabasePaths(record, &Mbdb::GetRecordingKey, &ManifestDb::GetRecordingKey)) {
        AddRecordingList(path.c_str());
    }
    if (!memos_.empty() && record->manifestKind == 1) ResolveByRelativePath(record);
    if (!memos_.empty() && record->manifestKind == 0) ResolveByName(record);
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

// Manifest.db: the device path less its home folder prefix is the exact relative path.
void Recording::ResolveByRelativePath(const BackupDevice* device) {
    const auto& byPath = static_cast<const ManifestDb*>(device->manifest)->GetQueryPathKeyMap();
    MemoList kept;
    for (auto& memo : memos_) {
        if (memo->devicePath.size() < kHomePrefixLength) continue;
        auto found = byPath.find(memo->devicePath.substr(kHomePrefixLength));
        if (found == byPath.end()) continue;
        if (AttachFile(memo.get(), BackupFilePath(device, found->second->fileID))) {
            kept.push_back(std::move(memo));
        }
    }
    memos_ = std::move(kept);
}

// Manifest.mbdb: the first record whose relative path contains the file name; only that
// one is tried.
void Recording::ResolveByName(const BackupDevice* device) {
    const auto& records = static_cast<const Mbdb*>(device->manifest)->GetContentList();
    std::vector<std::string_view> paths;
    paths.reserve(records.size());
    for (const auto* file : records) paths.emplace_back(file->relativePath);
    PathIndex index(std::move(paths));
    MemoList kept;
    for (auto& memo : memos_) {
        size_t first = index.FindFirst(memo->name, [](size_t) { return true; });
        if (first == PathIndex::kNoMatch) continue;
        if (AttachFile(memo.get(), BackupFilePath(device, records[first]->fileID))) {
            kept.push_back(std::move(memo));
        }
    }
    memos_ = std::move(kept);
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
