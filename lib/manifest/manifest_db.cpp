#include "manifest_db.h"

ManifestDb::ManifestDb() = default;
ManifestDb::~ManifestDb() = default;

int ManifestDb::ReadDb(const char*) { return 0; }

const std::map<std::string, ManifestDb::DBFileRecord*>& ManifestDb::GetQueryPathKeyMap() const { return map_; }
const std::vector<ManifestDb::DBFileRecord*>& ManifestDb::GetContentList() const { return list_; }
const std::vector<std::string>& ManifestDb::GetCalendarKey() const { return empty_; }
const std::vector<std::string>& ManifestDb::GetCallHistoryStoreDbKey() const { return empty_; }
const std::vector<std::string>& ManifestDb::GetContactKey() const { return empty_; }
const std::vector<std::string>& ManifestDb::GetNoteKey() const { return empty_; }
const std::vector<std::string>& ManifestDb::GetNoteStoreKey() const { return empty_; }
const std::vector<std::string>& ManifestDb::GetPhotoKey() const { return empty_; }
const std::vector<std::string>& ManifestDb::GetRecordingKey() const { return empty_; }
const std::vector<std::string>& ManifestDb::GetSafariHistoryPlistKey() const { return empty_; }
const std::vector<std::string>& ManifestDb::GetSafariHistoryDbKey() const { return empty_; }
const std::vector<std::string>& ManifestDb::GetSafariBookmarkKey() const { return empty_; }
const std::vector<std::string>& ManifestDb::GetSmsKey() const { return empty_; }
