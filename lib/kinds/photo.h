/*
 * Camera roll and photos extractor: the pictures listed in Photos.sqlite (table
 * ZGENERICASSET, the older Photo or the newest ZASSET), each matched to its file in the
 * backup. Pictures without a file there are dropped. Keeping style: whichever list is
 * asked for first reads the database; each list looks up the files of its own pictures
 * when it is first asked for (the other half's too only when its own comes out empty, as
 * null or an empty list depends on both).
 *
 * The manifest finds the files (BackupManifest::Find, by its generation's path rules):
 * camera-roll pictures of a Manifest.db backup with one exact lookup each, every other picture by
 * substring over all manifest paths through an index built once per pass (20,000 pictures against
 * 300,000 records in well under two seconds).
 */
#ifndef QUARN_PHOTO_H
#define QUARN_PHOTO_H

#include <memory>
#include <vector>

#include "kinds/generic_asset.h"
#include "kinds/kind.h"

class Photo : public Kind {
  public:
    Photo();
    ~Photo() override;

    // flag 1: camera roll (CT_CAMERA_ROLL), 0: other photos (CT_PHOTO). Returns a new array
    // that the caller frees, or null while no picture with its file was found.
    plist_t FindContent(void* device, int flag) override;
    bool StreamContent(void* device, int flag, const ItemSink& sink) override;

    // The pictures of that half in the library's Recently Deleted album whose file is
    // still in the backup, with "deleted_date" when the library keeps it (the live lists
    // leave them out); then the pictures the recovery engine finds in the library's free
    // space and -wal page images whose file is still in the backup.
    plist_t FindDeletedContent(void* device, int flag) override;

    // Appends the pictures of the database; one that cannot be opened or that
    // neither query reads adds nothing.
    void AddPhotoList(const DatabasePath& database);

    // Null when no picture is kept; otherwise one dictionary per picture of that type.
    plist_t ConvertToPlist(int flag) const;

  private:
    using AssetList = std::vector<std::unique_ptr<GenericAsset>>;

    // What a reading of a library keeps: its live pictures or its trashed ones.
    struct AssetRows {
        AssetList* assets;
        bool trashed;
    };

    // Appends the live (trashed false) or trashed pictures of the database, or of
    // an open database.
    static void ReadAssets(const DatabasePath& database, AssetList* assets, bool trashed);
    static void QueryAssets(sqlite3* db, AssetList* assets, bool trashed);
    // Appends the pictures of assets of that half whose file the backup holds to array,
    // marked as deleted from where they were found.
    static void AppendFound(const BackupDevice* device, AssetList& assets, int flag,
                            const char* from, plist_t array);
    // Row callback of every query; context is an AssetRows. Always returns 0.
    static int PhotoDbCallback(void* context, int count, char** values, char** names);
    // Gives the pictures of one type their files and drops those without one.
    static void FindFiles(const BackupDevice* device, AssetList& ofType, int type);
    static plist_t AssetDict(const GenericAsset& asset);
    // The dictionary of the picture at position when its list (flag) shows it, else null.
    plist_t ListedDict(size_t position, int flag) const;

    // Reads the library once and finds the files of the pictures of that half.
    void Prepare(const BackupDevice* record, int flag);
    // Once per type (1 camera roll, 0 other photos).
    void ResolveFiles(const BackupDevice* device, int type);
    bool HasType(int type) const;

    AssetList assets_;
    bool read_ = false;
    bool resolved_[2] = {false, false};
};

#endif
