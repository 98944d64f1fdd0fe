#include "photo.h"

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "backup_database.h"
#include "path_index.h"
#include "plist_file.h"
#include "row_value.h"
#include "vq_tool.h"

namespace {

const char kGenericAssetQuery[] =
    "select ZDIRECTORY || '/' || ZFILENAME,ZFILENAME from ZGENERICASSET where ZFILENAME is not "
    "null and ZDIRECTORY is not null";

const char kOlderPhotoQuery[] =
    "select directory || '/' || filename,filename from Photo where filename is not null and "
    "directory is not null";

const char kCameraRollMarker[] = "DCIM";
const char kMediaPrefix[] = "Media/";

// The index and the identifiers of one manifest's records, in manifest order.
template <class Record>
PathIndex IndexRecords(const std::vector<Record*>& records,
                       std::vector<const std::string*>* fileIDs) {
    std::vector<std::string_view> paths;
    paths.reserve(records.size());
    fileIDs->reserve(records.size());
    for (const Record* file : records) {
        paths.emplace_back(file->relativePath);
        fileIDs->push_back(&file->fileID);
    }
    return PathIndex(std::move(paths));
}

}  // namespace

Photo::Photo() = default;
Photo::~Photo() = default;

plist_t Photo::FindContent(void* device, int flag) {
    if (!assets_.empty()) return ConvertToPlist(flag);
    auto* record = static_cast<const BackupDevice*>(device);
    for (const std::string& path :
         DatabasePaths(record, &Mbdb::GetPhotoKey, &ManifestDb::GetPhotoKey)) {
        AddPhotoList(path.c_str());
    }
    if (!assets_.empty() && record->manifestKind == 1) ResolveManifestDb(record);
    if (!assets_.empty() && record->manifestKind == 0) ResolveMbdb(record);
    return ConvertToPlist(flag);
}

void Photo::AddPhotoList(const char* path) {
    SqlitePtr db = OpenBackupDatabase(path);
    if (db == nullptr) return;
    if (RunQuery(db.get(), kGenericAssetQuery, PhotoDbCallback, &assets_)) return;
    // Older libraries keep their pictures in table Photo and have no ZGENERICASSET.
    RunQuery(db.get(), kOlderPhotoQuery, PhotoDbCallback, &assets_);
}

int Photo::PhotoDbCallback(void* context, int count, char** values, char**) {
    if (count < 2) return 0;
    auto asset = std::make_unique<GenericAsset>();
    asset->queryPath = GetEmptyStringIsNull(values[0]);
    asset->fileName = GetEmptyStringIsNull(values[1]);
    asset->type = asset->queryPath.find(kCameraRollMarker) != std::string::npos ? 1 : 0;
    static_cast<AssetList*>(context)->push_back(std::move(asset));
    return 0;
}

// Camera-roll pictures: "Media/" plus the query path is the exact relative path, and the
// file is kept even when empty. Others: by substring, the first file that is not empty.
void Photo::ResolveManifestDb(const BackupDevice* device) {
    const auto* manifest = static_cast<const ManifestDb*>(device->manifest);
    const auto& byPath = manifest->GetQueryPathKeyMap();
    std::vector<const std::string*> fileIDs;
    std::unique_ptr<PathIndex> index;
    AssetList kept;
    for (auto& asset : assets_) {
        bool found = false;
        if (asset->type == 1) {
            asset->queryPath.insert(0, kMediaPrefix);
            auto file = byPath.find(asset->queryPath);
            if (file != byPath.end()) {
                asset->path = BackupFilePath(device, file->second->fileID);
                asset->size = VQGetFileSize(asset->path.c_str());
                found = true;
            }
        } else {
            if (index == nullptr) {
                index =
                    std::make_unique<PathIndex>(IndexRecords(manifest->GetContentList(), &fileIDs));
            }
            found = FindBySubstring(device, *index, fileIDs, asset.get());
        }
        if (found) kept.push_back(std::move(asset));
    }
    assets_ = std::move(kept);
}

// Manifest.mbdb: every picture by substring, the first file that is not empty.
void Photo::ResolveMbdb(const BackupDevice* device) {
    std::vector<const std::string*> fileIDs;
    PathIndex index =
        IndexRecords(static_cast<const Mbdb*>(device->manifest)->GetContentList(), &fileIDs);
    AssetList kept;
    for (auto& asset : assets_) {
        if (FindBySubstring(device, index, fileIDs, asset.get())) kept.push_back(std::move(asset));
    }
    assets_ = std::move(kept);
}

bool Photo::FindBySubstring(const BackupDevice* device, const PathIndex& index,
                            const std::vector<const std::string*>& fileIDs, GenericAsset* asset) {
    std::string path;
    uint64_t size = 0;
    size_t first = index.FindFirst(asset->queryPath, [&](size_t record) {
        path = BackupFilePath(device, *fileIDs[record]);
        size = VQGetFileSize(path.c_str());
        return size != 0;
    });
    if (first == PathIndex::kNoMatch) return false;
    asset->path = std::move(path);
    asset->size = size;
    return true;
}

plist_t Photo::ConvertToPlist(int flag) const {
    if (assets_.empty()) return nullptr;
    plist_t array = plist_new_array();
    for (const auto& asset : assets_) {
        if (asset->type != flag || asset->path.empty()) continue;
        plist_t dict = plist_new_dict();
        InsertPlistDictString(dict, "file_name", asset->fileName.c_str());
        InsertPlistDictString(dict, "path", asset->path.c_str());
        plist_dict_set_item(dict, "size", plist_new_uint(asset->size));
        plist_dict_set_item(dict, "type", plist_new_uint(static_cast<uint64_t>(asset->type)));
        InsertPlistDictString(dict, "query_path", asset->queryPath.c_str());
        plist_array_append_item(array, dict);
    }
    return array;
}
