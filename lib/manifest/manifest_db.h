/*
 * Reader of Manifest.db, the SQLite manifest of newer backups. One pass over table Files
 * keeps every row whose backup file is present: a list in row order, a map from relative
 * path to record, and one identifier list per device database the extractors know.
 * Sized for backups of several hundred thousand files: records sit in a pool and the map
 * holds one pointer per path, about 350 bytes per kept row in all.
 */
#ifndef QUARN_MANIFEST_DB_H
#define QUARN_MANIFEST_DB_H

#include <string>
#include <vector>

#include "path_map.h"
#include "record_pool.h"
#include "vq_base.h"

class ManifestDb : public VqBase {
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
    struct KeyList;
    static const KeyList kKeyLists[];

    void AddRow(const char* fileID, const char* domain, const char* relativePath, int flags);
    void AddToKeyList(const DBFileRecord& record);

    std::string backupPath_;
    PathKeyMap map_;
    std::vector<DBFileRecord*> list_;
    std::vector<std::string> calendarKey_;
    std::vector<std::string> callHistoryStoreDbKey_;
    std::vector<std::string> contactKey_;
    std::vector<std::string> noteKey_;
    std::vector<std::string> noteStoreKey_;
    std::vector<std::string> photoKey_;
    std::vector<std::string> recordingKey_;
    std::vector<std::string> safariHistoryPlistKey_;
    std::vector<std::string> safariHistoryDbKey_;
    std::vector<std::string> safariBookmarkKey_;
    std::vector<std::string> smsKey_;
    RecordPool<DBFileRecord> records_;
    std::string scratchPath_;  // reused for each row's existence test
};

#endif
