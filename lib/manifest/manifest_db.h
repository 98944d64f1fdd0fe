/*
 * Reader of Manifest.db, the SQLite manifest of newer backups. One pass over table Files
 * keeps every row with its texts and one record list per device database the extractors
 * know; it answers the extractors through BackupManifest, which tests a row's backup file
 * when a lookup first reaches it. The list of present records in row order and the map
 * from relative path to record are the same views, built the first time they are asked for.
 * Sized for backups of several hundred thousand files: records sit in a pool of large
 * chunks and their texts packed in large blocks, so releasing them is a few hundred frees.
 */
#ifndef QUARN_MANIFEST_DB_H
#define QUARN_MANIFEST_DB_H

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/vq_base.h"
#include "manifest/backup_manifest.h"
#include "manifest/path_map.h"
#include "manifest/record_pool.h"
#include "manifest/text_store.h"

class ManifestDb : public BackupManifest {
  public:
    class DBFileRecord : public VqBase {
      public:
        // The texts live in the reader's storage, as long as the reader.
        std::string_view fileID;
        std::string_view relativePath;  // "" when the column is null
        std::string_view domain;        // "" when the column is null
        int flags = 0;                  // 0 when the column is null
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
    std::string BackupFilePath(std::string_view fileID) const override;
    std::string ListedFilePath(std::string_view fileID, uint64_t& size) const override;

    // Camera-roll pictures by exact relative path ("Media/" + query path, written back
    // into the query path), kept even when empty; other pictures by substring, the first
    // file that is not empty. Attachments by exact path, unresolved ones dropped, so the
    // numbering has no gaps. Voice memos by the device path less its home folder prefix,
    // kept when the file is not empty.
    void FindPictures(std::vector<Lookup>& pictures) const override;
    void FindAttachments(std::vector<Lookup>& attachments) const override;
    void FindVoiceMemos(std::vector<Lookup>& memos) const override;

    // The views below are owned by the reader and never change after ReadDb. The first
    // call of the list or the map tests every backup file.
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
    size_t RecordCount() const override;
    std::string_view RelativePathAt(size_t record) const override;
    std::string_view FileIDAt(size_t record) const override;
    std::string StoredFilePath(std::string_view fileID) const override;
    void BuildViews() const;

    std::string backupPath_;
    RecordPool<DBFileRecord> records_;
    TextStore texts_;
    std::string scratchPath_;  // reused for each row's existence test while reading

    mutable std::once_flag viewsOnce_;
    mutable PathKeyMap map_;
    mutable std::vector<DBFileRecord*> list_;
};

#endif
