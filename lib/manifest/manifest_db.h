/*
 * Reader of Manifest.db, the SQLite manifest of newer backups. One pass over table Files
 * keeps every row with its texts and one record list per device database the extractors
 * know; it answers the extractors through BackupManifest, which tests a row's backup file
 * when a lookup first reaches it.
 * Sized for backups of several hundred thousand files: records sit in a pool of large
 * chunks and their texts packed in large blocks, so releasing them is a few hundred frees.
 */
#ifndef QUARN_MANIFEST_DB_H
#define QUARN_MANIFEST_DB_H

#include <cstdint>
#include <string>
#include <string_view>

#include "base/vq_base.h"
#include "manifest/backup_manifest.h"
#include "manifest/record_index.h"
#include "manifest/record_pool.h"

class ManifestDb : public BackupManifest {
  public:
    class DBFileRecord : public VqBase {
      public:
        // The texts live in the reader's storage, as long as the reader.
        std::string_view fileID;
        std::string_view relativePath;  // "" when the column is null
        std::string_view domain;        // "" when the column is null
        int flags = 0;                  // 0 when the column is null
        int64_t rowid = -1;             // read for a protected backup only, else -1
    };

    ManifestDb();
    ~ManifestDb() override;
    ManifestDb(const ManifestDb&) = delete;
    ManifestDb& operator=(const ManifestDb&) = delete;

    // Reads <folder>Manifest.db (folder ends in "/"), read-only: no file is ever created or
    // changed in the folder. Returns 1 when table Files was read to its end, 0 when the
    // database cannot be opened or the query fails (rows read before a failure are kept).
    int ReadDb(const char* folder);
    int Read(const char* folder) override;

    // backupPath + the identifier's first two characters + "/" + the identifier.
    std::string BackupFilePath(std::string_view fileID) const override;
    std::string ListedFilePath(size_t record, const std::string& stored, uint64_t storedLength,
                               uint64_t& size) const override;

    // Every row kept, in row order (the texts of a record stay valid as long as the
    // reader); whether its backup file is present is BackupManifest::IsPresent.
    size_t RecordCount() const override;
    const DBFileRecord& Record(size_t record) const { return *records_.At(record); }

    // From a second reading of table Files with its "file" column (the keyed archive that
    // holds size, time and protection class), read apart from ReadDb so that analysing a
    // backup never pays for the archives.
    bool VisitFiles(const std::function<void(const BackupFile&)>& visit) const override;
    bool FindFile(std::string_view fileID, BackupFile& file) const override;
    std::string ManifestPath() const override;

  private:
    void AddRow(std::string_view fileID, const char* domain, const char* relativePath, int flags,
                int64_t rowid);
    std::string_view RelativePathAt(size_t record) const override;
    std::string_view FileIDAt(size_t record) const override;
    std::string_view DomainAt(size_t record) const override;
    std::string StoredFilePath(std::string_view fileID) const override;

    std::string backupPath_;
    RecordPool<DBFileRecord> records_;
    std::string scratchPath_;  // reused for each row's existence test while reading

    RecordIndex<DBFileRecord> byFileID_;
};

#endif
