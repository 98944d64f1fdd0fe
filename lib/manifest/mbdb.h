/*
 * Reader of Manifest.mbdb, the binary manifest of older backups (format 5.0). Keeps the
 * records whose backup file is present, with the same three views as ManifestDb.
 */
#ifndef QUARN_MBDB_H
#define QUARN_MBDB_H

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "vq_base.h"

class Mbdb : public VqBase {
public:
    class MBFileRecord : public VqBase {
    public:
        std::string fileID;
        std::string domain;
        std::string relativePath;
    };

    Mbdb();
    ~Mbdb() override;

    // Reads <folder>Manifest.mbdb. Returns 1 when the file opened with its signature.
    int ReadMBDB(const char* folder);

    std::string GetBackupPath() const;
    const std::vector<MBFileRecord*>& GetContentList() const;
    const std::map<std::string, MBFileRecord*>& GetQueryPathKeyMap() const;

    const std::vector<std::string>& GetCalendarKey() const;
    const std::vector<std::string>& GetCallKey() const;
    const std::vector<std::string>& GetCallStoreKey() const;
    const std::vector<std::string>& GetContactKey() const;
    const std::vector<std::string>& GetNoteKey() const;
    const std::vector<std::string>& GetNoteStoreKey() const;
    const std::vector<std::string>& GetPhotoKey() const;
    const std::vector<std::string>& GetRecordingKey() const;
    const std::vector<std::string>& GetSafariHistoryKey() const;
    const std::vector<std::string>& GetSafariBookmarkKey() const;
    const std::vector<std::string>& GetSmsKey() const;

private:
    std::string backupPath_;
    std::vector<std::string> empty_;
    std::vector<MBFileRecord*> list_;
    std::map<std::string, MBFileRecord*> map_;
};

#endif
