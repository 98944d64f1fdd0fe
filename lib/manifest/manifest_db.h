/*
 * Reader of Manifest.db, the SQLite manifest of newer backups. One pass over table Files
 * keeps every row whose backup file is present: a list in row order, a map from relative
 * path to record, and one identifier list per device database the extractors know.
 */
#ifndef QUARN_MANIFEST_DB_H
#define QUARN_MANIFEST_DB_H

#include <map>
#include <string>
#include <vector>

#include "vq_base.h"

class ManifestDb : public VqBase {
public:
    class DBFileRecord : public VqBase {
    public:
        std::string fileID;
        std::string relativePath;
        std::string domain;
        int flags = 0;
    };

    ManifestDb();
    ~ManifestDb() override;

    // Reads <folder>Manifest.db. Returns 1 when the table was read to its end, else 0.
    int ReadDb(const char* folder);

    const std::map<std::string, DBFileRecord*>& GetQueryPathKeyMap() const;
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
    std::vector<std::string> empty_;
    std::map<std::string, DBFileRecord*> map_;
    std::vector<DBFileRecord*> list_;
};

#endif
