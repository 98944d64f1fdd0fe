/*
 * Base of the nine content extractors. Besides the one virtual operation it offers the
 * lookups every extractor shares: where a manifest's key list puts its files in the
 * backup folder, for either manifest kind.
 */
#ifndef QUARN_KIND_H
#define QUARN_KIND_H

#include <string>
#include <vector>

#include "manifest_db.h"
#include "mbdb.h"
#include "service.h"
#include "vq_base.h"

struct sqlite3;

class Kind : public VqBase {
  public:
    ~Kind() override = default;

    // Returns a new content list (owned by the caller, freed with plist_free), or null.
    // device is the BackupDevice* being scanned; flag selects a half where a kind has two.
    virtual plist_t FindContent(void* device, int flag) = 0;

    using MbdbKey = const std::vector<std::string>& (Mbdb::*)() const;
    using ManifestDbKey = const std::vector<std::string>& (ManifestDb::*)() const;

    // Full paths, in key-list order, of the backup files that one database's key list
    // names; empty when the device has no manifest reader or an unknown manifest kind.
    static std::vector<std::string> DatabasePaths(const BackupDevice* device, MbdbKey mbdbKey,
                                                  ManifestDbKey dbKey);

    // Full path of the backup file with the given identifier ("" for an unknown kind):
    // backupPath + "ab/abcdef…" for Manifest.db, the reader's folder + "abcdef…" for
    // Manifest.mbdb.
    static std::string BackupFilePath(const BackupDevice* device, const std::string& fileID);

    using RowCallback = int (*)(void* context, int columns, char** texts, char** names);

    // Runs one fixed query over an open database with a row callback (sqlite3_exec) and
    // frees SQLite's error text. True when the query ran to its last row; rows handed to
    // the callback before a failure keep their effect.
    static bool RunQuery(sqlite3* db, const char* sql, RowCallback callback, void* context);

    // Copies a text returned by a support routine (a malloc'd block, or null for none)
    // into a string and frees the block; null gives "".
    static std::string TakeText(char* text);
};

#endif
