#include "kinds/photo.h"

#include <sqlite3.h>

#include <string>

#include "base/backup_database.h"
#include "base/date_text.h"
#include "base/plist_file.h"
#include "base/row_value.h"
#include "kinds/recovered_database.h"

namespace {

// The tables pictures are listed in, in the order tried: ZGENERICASSET; the older Photo,
// when a library has no ZGENERICASSET; the ZASSET of newer devices, with the same columns.
struct AssetTable {
    const char* columns;
    const char* rows;
};
const AssetTable kAssetTables[] = {
    {"select ZDIRECTORY || '/' || ZFILENAME,ZFILENAME",
     " from ZGENERICASSET where ZFILENAME is not null and ZDIRECTORY is not null"},
    {"select directory || '/' || filename,filename",
     " from Photo where filename is not null and directory is not null"},
    {"select ZDIRECTORY || '/' || ZFILENAME,ZFILENAME",
     " from ZASSET where ZFILENAME is not null and ZDIRECTORY is not null"},
};

// Whether a picture is in the library's Recently Deleted album (state 1) and since when,
// tried with both columns, then with the state alone, then for libraries without either.
const char* const kTrashColumns[] = {",ZTRASHEDSTATE,ZTRASHEDDATE", ",ZTRASHEDSTATE,NULL",
                                     ",0,NULL"};
const int kTrashedState = 1;
const char kRecentlyDeleted[] = "recently-deleted";

const char kCameraRollMarker[] = "DCIM";

}  // namespace

Photo::Photo() = default;
Photo::~Photo() = default;

plist_t Photo::FindContent(void* device, int flag) {
    Prepare(static_cast<const BackupDevice*>(device), flag);
    return ConvertToPlist(flag);
}

bool Photo::StreamContent(void* device, int flag, const ItemSink& sink) {
    Prepare(static_cast<const BackupDevice*>(device), flag);
    return StreamEach(
        assets_.size(), [&](size_t i) { return ListedDict(i, flag); }, sink);
}

void Photo::Prepare(const BackupDevice* record, int flag) {
    if (!read_) {
        for (const DatabasePath& database : DatabasePaths(record, DatabaseKey::Photo)) {
            AddPhotoList(database);
        }
        read_ = true;
    }
    const int other = flag == 1 ? 0 : 1;
    ResolveFiles(record, flag);
    // Whether the answer is an empty list or null depends on the other half too.
    if (!HasType(flag)) ResolveFiles(record, other);
}

plist_t Photo::FindDeletedContent(void* device, int flag) {
    auto* record = static_cast<const BackupDevice*>(device);
    plist_t array = plist_new_array();
    const std::vector<DatabasePath> databases = DatabasePaths(record, DatabaseKey::Photo);
    AssetList trashed;
    for (const DatabasePath& database : databases) ReadAssets(database, &trashed, true);
    AppendFound(record, trashed, flag, kRecentlyDeleted, array);
    for (const DatabasePath& database : databases) {
        SqlitePtr live = OpenBackupDatabase(database.path, database.walPath);
        std::vector<RecoveredRecord> records;
        if (!live || !KeptRecoveredRecords(database, &records)) continue;
        for (auto origin : {RecoveredDatabase::Origin::FreeSpace, RecoveredDatabase::Origin::Wal}) {
            SqlitePtr db = RecoveredDatabase::Build(live.get(), records, origin,
                                                    {"ZGENERICASSET", "Photo", "ZASSET"});
            // Every recovered row is a deleted picture, trashed or not.
            AssetList recovered;
            for (bool trashedRows : {false, true}) QueryAssets(db.get(), &recovered, trashedRows);
            AppendFound(record, recovered, flag, RecoveredDatabase::OriginName(origin), array);
        }
    }
    return array;
}

void Photo::AppendFound(const BackupDevice* device, AssetList& assets, int flag, const char* from,
                        plist_t array) {
    AssetList ofType;
    for (std::unique_ptr<GenericAsset>& asset : assets) {
        if (asset->type == flag) ofType.push_back(std::move(asset));
    }
    FindFiles(device, ofType, flag);
    for (const auto& asset : ofType) {
        plist_t dict = AssetDict(*asset);
        MarkDeleted(dict, from, asset->deletedDate, asset->deletedIso);
        plist_array_append_item(array, dict);
    }
}

void Photo::AddPhotoList(const DatabasePath& database) {
    ReadAssets(database, &assets_, false);
}

void Photo::ReadAssets(const DatabasePath& database, AssetList* assets, bool trashed) {
    SqlitePtr db = OpenBackupDatabase(database.path, database.walPath);
    if (db != nullptr) QueryAssets(db.get(), assets, trashed);
}

void Photo::QueryAssets(sqlite3* db, AssetList* assets, bool trashed) {
    AssetRows rows{assets, trashed};
    for (const AssetTable& table : kAssetTables) {
        for (const char* trash : kTrashColumns) {
            const std::string query = std::string(table.columns) + trash + table.rows;
            if (RunQuery(db, query.c_str(), PhotoDbCallback, &rows)) return;
        }
    }
}

int Photo::PhotoDbCallback(void* context, int count, char** values, char**) {
    if (count < 4) return 0;
    auto* rows = static_cast<AssetRows*>(context);
    if ((GetZeroIntIsNull(values[2]) == kTrashedState) != rows->trashed) return 0;
    auto asset = std::make_unique<GenericAsset>();
    asset->queryPath = GetEmptyStringIsNull(values[0]);
    asset->fileName = GetEmptyStringIsNull(values[1]);
    asset->type = asset->queryPath.find(kCameraRollMarker) != std::string::npos ? 1 : 0;
    if (values[3] != nullptr) {
        asset->deletedDate = TakeText(Convert2001GMTtoDate(GetZeroIntIsNull(values[3])));
        asset->deletedIso = TakeText(Iso2001Instant(GetZeroIntIsNull(values[3])));
    }
    rows->assets->push_back(std::move(asset));
    return 0;
}

// The manifest finds the file of each picture of one type; those without one are dropped.
void Photo::ResolveFiles(const BackupDevice* device, int type) {
    if (type < 0 || type > 1 || resolved_[type]) return;
    resolved_[type] = true;
    if (ManifestOf(device) == nullptr || assets_.empty()) return;
    AssetList others;
    AssetList ofType;
    for (std::unique_ptr<GenericAsset>& asset : assets_) {
        (asset->type == type ? ofType : others).push_back(std::move(asset));
    }
    FindFiles(device, ofType, type);
    // Each list shows one type, so only the order within a type counts.
    assets_ = std::move(others);
    for (std::unique_ptr<GenericAsset>& asset : ofType) assets_.push_back(std::move(asset));
}

void Photo::FindFiles(const BackupDevice* device, AssetList& ofType, int type) {
    const BackupManifest* manifest = ManifestOf(device);
    if (manifest == nullptr || ofType.empty()) {
        ofType.clear();
        return;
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
}

bool Photo::HasType(int type) const {
    for (const std::unique_ptr<GenericAsset>& asset : assets_) {
        if (asset->type == type) return true;
    }
    return false;
}

plist_t Photo::ConvertToPlist(int flag) const {
    if (assets_.empty()) return nullptr;
    return ArrayOf(assets_.size(), [&](size_t i) { return ListedDict(i, flag); });
}

plist_t Photo::ListedDict(size_t position, int flag) const {
    const GenericAsset& asset = *assets_[position];
    return asset.type == flag && !asset.path.empty() ? AssetDict(asset) : nullptr;
}

plist_t Photo::AssetDict(const GenericAsset& asset) {
    plist_t dict = plist_new_dict();
    InsertPlistDictString(dict, "file_name", asset.fileName.c_str());
    InsertPlistDictString(dict, "path", asset.path.c_str());
    plist_dict_set_item(dict, "size", plist_new_uint(asset.size));
    plist_dict_set_item(dict, "type", plist_new_uint(static_cast<uint64_t>(asset.type)));
    InsertPlistDictString(dict, "query_path", asset.queryPath.c_str());
    return dict;
}
