#include "export/attachment_origins.h"

#include <set>

#include "bridge/message.h"
#include "bridge/sms.h"
#include "common/string_util.h"
#include "export/conversation_export.h"
#include "export/conversation_page.h"
#include "export/export_manifest.h"

namespace {

// The safe name of title, numbered until no earlier conversation has it.
std::string UniqueFolder(const std::string& title, std::set<std::string>* taken) {
    const std::string base = ConversationExport::SafeName(title);
    std::string name = base;
    for (int n = 2; !taken->insert(name).second; ++n) name = base + " (" + std::to_string(n) + ")";
    return name;
}

}  // namespace

AttachmentOrigins::AttachmentOrigins(const RecordList* conversations) {
    if (conversations == nullptr) return;
    std::set<std::string> taken;
    for (const VqBase* record : *conversations) {
        if (record == nullptr) continue;
        const Sms& chat = static_cast<const Sms&>(*record);
        std::string folder;
        for (const std::unique_ptr<Message>& message : chat.messages) {
            if (message->attachments.empty()) continue;
            if (folder.empty()) folder = UniqueFolder(ConversationPage::Title(chat), &taken);
            origins_.push_back(
                {folder, ExportManifest::LocalSeconds(StringUtil::ToUtf8(message->date))});
            for (const Message::File& file : message->attachments) {
                Add(StringUtil::ToUtf8(file.queryPath), origins_.size() - 1);
                Add(StringUtil::ToUtf8(file.path), origins_.size() - 1);
            }
        }
    }
}

void AttachmentOrigins::Add(const std::string& key, size_t origin) {
    if (!key.empty()) byPath_.emplace(key, origin);
}

const AttachmentOrigins::Origin* AttachmentOrigins::Find(const std::string& devicePath,
                                                         const std::string& storedPath) const {
    for (const std::string* key : {&devicePath, &storedPath}) {
        if (key->empty()) continue;
        const auto found = byPath_.find(*key);
        if (found != byPath_.end()) return &origins_[found->second];
    }
    return nullptr;
}
