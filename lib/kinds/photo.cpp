#include "kinds/photo.h"

#include <sqlite3.h>

#include <string>

#include "base/backup_database.h"
#include "base/plist_file.h"
#include "base/row_value.h"

namespace {

const char kGenericAssetQuery[] =
    "select ZDIRECTORY || '/' || ZFILENAME,ZFILENAME from ZGENERICASSET where ZFILENAME is not "
    "null and ZDIRECTORY is not null";

const char kOlderPhotoQuery[] =
    "select directory || '/' || filename,filename from Photo where filename is not null and "
    "directory is not null";

// Libraries of newer devices name the asset table ZASSET, with the same columns.
const char kAssetQuery[] =
    "select ZDIRECTORY || '/' || ZFILENAME,ZFILENAME from ZASSET where ZFILENAME is not null "
    "and ZDIRECTORY is not null";

const char kCameraRollMarker[] = "DCIM";

}  // namespace

Photo::Photo() = default;
Photo::~Photo() = default;

plist_t Photo::FindContent(void* device, int flag) {
    auto* record = static_cast<const BackupDevice*>(device);
    if (!read_) {
        for (const std::string& path : DatabasePaths(record, DatabaseKey::Photo)) {
            AddPhotoList(path.c_str());
        }
        read_ = true;
    }
    const int other = flag == 1 ? 0 : 1;
    ResolveFiles(record, flag);
    // Whether the answer is an empty list or null depends on the other half too.
    if (!HasType(flag)) ResolveFiles(record, other);
    return ConvertToPlist(flag);
}

void Photo::AddPhotoList(const char* path) {
    SqlitePtr db = OpenBackupDatabase(path);
    if (db == nullptr) return;
    if (RunQuery(db.get(), kGenericAssetQuery, PhotoDbCallback, &assets_)) return;
    // Older libraries keep their pictures in table Photo and have no ZGENERICASSET.
    if (RunQuery(db.get(), kOlderPhotoQuery, PhotoDbCallback, &assets_)) return;
    RunQuery(db.get(), kAssetQuery, PhotoDbCallback, &assets_);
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

// The manifest finds the file of each picture of one type; those without one are dropped.
void Photo::ResolveFiles(const BackupDevice* device, int type) {
    if (type < 0 || type > 1 || resolved_[type]) return;
    resolved_[type] = true;
    const BackupManifest* manifest = ManifestOf(device);
    if (manifest == nullptr || assets_.empty()) return;
    AssetList others;
    AssetList ofType;
    for (std::unique_ptr<GenericAsset>& asset : assets_) {
        (asset->type == type ? ofType : others).push_back(std::move(asset));
    }
    std::vector<BackupManifest::Lookup> lookups(ofType.size());
    for (size_t i = 0; i < ofType.size(); ++i) {
        lookups[i].queryPath = std::move(ofType[i]->queryPath);
    }
    manifest->Find(type == 1 ? FileLookup::CameraRollPicture : FileLookup::OtherPicture, lookups);
    for (size_t i = 0; i < ofType.size(); ++i) {
        ofType[i]->queryPath = std::move(lookups[i].queryPath);
    }
    KeepFound(ofType, lookups);
    // Each list shows one type, so only the order within a type counts.
    assets_ = std::move(others);
    for (std::unique_ptr<GenericAsset>& asset : ofType) assets_.push_back(std::move(asset));
}

bool Photo::HasType(int type) const {
    for (const std::unique_ptr<GenericAsset>& asset : assets_) {
        if (asset->type == type) return true;
    }
    return false;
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
