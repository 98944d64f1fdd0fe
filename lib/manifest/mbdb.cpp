#include "mbdb.h"

Mbdb::Mbdb() = default;
Mbdb::~Mbdb() = default;

int Mbdb::ReadMBDB(const char* folder) {
    backupPath_ = folder;
    return 0;
}

std::string Mbdb::GetBackupPath() const { return backupPath_; }
const std::vector<Mbdb::MBFileRecord*>& Mbdb::GetContentList() const { return list_; }
const std::map<std::string, Mbdb::MBFileRecord*>& Mbdb::GetQueryPathKeyMap() const { return map_; }
const std::vector<std::string>& Mbdb::GetCalendarKey() const { return empty_; }
const std::vector<std::string>& Mbdb::GetCallKey() const { return empty_; }
const std::vector<std::string>& Mbdb::GetCallStoreKey() const { return empty_; }
const std::vector<std::string>& Mbdb::GetContactKey() const { return empty_; }
const std::vector<std::string>& Mbdb::GetNoteKey() const { return empty_; }
const std::vector<std::string>& Mbdb::GetNoteStoreKey() const { return empty_; }
const std::vector<std::string>& Mbdb::GetPhotoKey() const { return empty_; }
const std::vector<std::string>& Mbdb::GetRecordingKey() const { return empty_; }
const std::vector<std::string>& Mbdb::GetSafariHistoryKey() const { return empty_; }
const std::vector<std::string>& Mbdb::GetSafariBookmarkKey() const { return empty_; }
const std::vector<std::string>& Mbdb::GetSmsKey() const { return empty_; }
