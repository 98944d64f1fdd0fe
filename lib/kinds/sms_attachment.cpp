#include "kinds/sms_attachment.h"

#include <plist/plist.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>

#include "base/backup_database.h"
#include "base/plist_file.h"

namespace {

// The third column ties a row to its message: the attachment's row id, which
// message_attachment_join names, or in the older schema the message's own row id.
const char kAttachmentQuery[] = "select filename,mime_type,ROWID from attachment";
const char kMadridAttachmentQuery[] = "select filename,mime_type,message_id from madrid_attachment";
const char kBareMadridAttachmentQuery[] = "select filename,mime_type from madrid_attachment";

// Newer databases store "~/..." and older ones "/var/mobile/..."; both cut by count.
const size_t kHomePrefix = 2;
const size_t kMadridHomePrefix = 12;

// Appends an asset for a row whose location is longer than prefix bytes.
int AppendAsset(void* context, int columns, char** texts, size_t prefix) {
    if (columns < 2 || texts[0] == nullptr) return 0;
    size_t length = strlen(texts[0]);
    if (length <= prefix) return 0;
    auto asset = std::make_unique<AttachmentAsset>();
    asset->queryPath.assign(texts[0] + prefix, length - prefix);
    asset->type = texts[1] != nullptr && strstr(texts[1], "image") != nullptr ? 0 : 1;
    if (columns > 2 && texts[2] != nullptr) asset->key = strtoll(texts[2], nullptr, 10);
    static_cast<std::vector<std::unique_ptr<AttachmentAsset>>*>(context)->push_back(
        std::move(asset));
    return 0;
}

}  // namespace

SmsAttachment::SmsAttachment() = default;
SmsAttachment::~SmsAttachment() = default;

plist_t SmsAttachment::FindContent(void* device, int) {
    ReadOnce(static_cast<const BackupDevice*>(device));
    return ConvertToPlist();
}

bool SmsAttachment::StreamContent(void* device, int, const ItemSink& sink) {
    ReadOnce(static_cast<const BackupDevice*>(device));
    return StreamEach(
        assets_.size(), [this](size_t i) { return AssetDict(i); }, sink);
}

void SmsAttachment::ReadOnce(const BackupDevice* record) {
    if (!assets_.empty()) return;
    for (const DatabasePath& database : DatabasePaths(record, DatabaseKey::Sms)) {
        AddAttachmentList(database);
    }
    ResolveFiles(record);
}

void SmsAttachment::AddAttachmentList(const DatabasePath& file) {
    const size_t database = databases_++;
    const size_t first = assets_.size();
    SqlitePtr db = OpenBackupDatabase(file.path, file.walPath);
    if (!db) return;
    if (!RunQuery(db.get(), kAttachmentQuery, &PhotoDbCallback, &assets_) &&
        !RunQuery(db.get(), kMadridAttachmentQuery, &PhotoMadridDbCallback, &assets_)) {
        RunQuery(db.get(), kBareMadridAttachmentQuery, &PhotoMadridDbCallback, &assets_);
    }
    for (size_t i = first; i < assets_.size(); ++i) assets_[i]->database = database;
}

int SmsAttachment::PhotoDbCallback(void* context, int columns, char** texts, char**) {
    return AppendAsset(context, columns, texts, kHomePrefix);
}

int SmsAttachment::PhotoMadridDbCallback(void* context, int columns, char** texts, char**) {
    return AppendAsset(context, columns, texts, kMadridHomePrefix);
}

// The manifest finds each attachment's file and tells which unresolved ones stay listed:
// their numbers then leave gaps.
void SmsAttachment::ResolveFiles(const BackupDevice* device) {
    const BackupManifest* manifest = ManifestOf(device);
    if (manifest == nullptr || assets_.empty()) return;
    std::vector<BackupManifest::Lookup> lookups(assets_.size());
    for (size_t i = 0; i < assets_.size(); ++i) lookups[i].queryPath = assets_[i]->queryPath;
    manifest->Find(FileLookup::Attachment, lookups);
    KeepFound(assets_, lookups);
}

std::string SmsAttachment::FileExtension(const std::string& queryPath) {
    size_t dot = queryPath.rfind('.');
    if (dot == std::string::npos) return "";
    size_t slash = queryPath.rfind('/');
    if (slash != std::string::npos && slash > dot) return "";
    return queryPath.substr(dot);
}

plist_t SmsAttachment::AssetDict(size_t position) const {
    if (position >= assets_.size() || assets_[position]->path.empty()) return nullptr;
    const AttachmentAsset& asset = *assets_[position];
    std::string fileName = "IMG_" + std::to_string(position + 1) + FileExtension(asset.queryPath);
    plist_t dict = plist_new_dict();
    InsertPlistDictString(dict, "file_name", fileName.c_str());
    InsertPlistDictString(dict, "path", asset.path.c_str());
    plist_dict_set_item(dict, "size", plist_new_uint(asset.size));
    plist_dict_set_item(dict, "type", plist_new_uint(static_cast<uint64_t>(asset.type)));
    InsertPlistDictString(dict, "query_path", asset.queryPath.c_str());
    return dict;
}

plist_t SmsAttachment::ConvertToPlist() const {
    if (assets_.empty()) return nullptr;
    return ArrayOf(assets_.size(), [this](size_t i) { return AssetDict(i); });
}
