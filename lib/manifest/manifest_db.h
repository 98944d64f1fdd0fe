/*
 * Reader of Manifest.db, the SQLite manifest of newer backups. One pass over table Files
 * keeps every row whose backup file is present: a list in row order, a map from relative
 * path to record, and one identifier list per device database the extractors know; it
 * answers the extractors through BackupManifest.
 * Sized for backups of several hundred thousand files: records sit in a pool and the map
 * holds one pointer per path, about 350 bytes per kept row in all.
 */
#ifndef QUARN_MANIFEST_DB_H
#define QUARN_MANIFEST_DB_H

#include <string>
#include <string_view>
#include <vector>

#include "backup_manifest.h"
#include "path_map.h"
#include "record_pool.h"
#include "vq_base.h"

class ManifestDb : public BackupManifest {
  public:
    class DBFileRecord : public VqBase {
      public:
        std::string fileID;
        std::string relativePath;  // "" when the column is null
        std::string domain;        // "" when the column is null
        int flags = 0;             // 0 when the column is null
    };

    using PathKeyMap = PathMap<DBFileRecord>;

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
    std::string BackupFilePath(const std::string& fileID) const override;

    // Camera-roll pictures by exact relative path ("Media/" + query path, written back
    // into the query path), kept even when empty; other pictures by substring, the first
    // file that is not empty. Attachments by exact path, unresolved ones dropped, so the
    // numbering has no gaps. Voice memos by the device path less its home folder prefix,
    // kept when the file is not empty.
    void FindPictures(std::vector<Lookup>& pictures) const override;
    void FindAttachments(std::vector<Lookup>& attachments) const override;
    void FindVoiceMemos(std::vector<Lookup>& memos) const override;

    // The views below are owned by the reader and never change after ReadDb.
    const PathKeyMap& GetQueryPathKeyMap() const;
    const std::vector<DBFileRecord*>& GetContentList() const;

    const std::vector<std::string>& GetCalendarKey() const;
    const std::vector<std::string>& GetCallHistoryStoreDbKey() const;
    const std::vector<std::string>& GetContactKey() const;
    const std::vector<std::string>& GetNoteKey() const;
    const std::vector<std::string>& GetNoteStoreKey() const;
    const std::vector<std::string>& GetPhotoKey() const;
    const std::vector<std::string>& GetRecordingKey() const;
    const std::vector<std::string>& GetSafariHistoryPlistKey() const;
    const std::vector<std::string>& GetSafariHistoryDbKey() const;
    const std::vector<std::string>& GetSafariBookmarkKey() const;
    const std::vector<std::string>& GetSmsKey() const;

  private:
    void AddRow(std::string_view fileID, const char* domain, const char* relativePath, int flags);
    const std::string* FindFileID(std::string_view relativePath) const override;
    std::vector<std::string_view> RelativePaths() const override;
    const std::string& FileIDAt(size_t record) const override;

    std::string backupPath_;
    PathKeyMap map_;
    std::vector<DBFileRecord*> list_;
    RecordPool<DBFileRecord> records_;
    std::string scratchPath_;  // reused for each row's existence test
};

#endif
