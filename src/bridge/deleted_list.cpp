#include "bridge/deleted_list.h"

#include <wx/intl.h>

#include "base/plist_file.h"
#include "bridge/kind_table.h"
#include "bridge/photo.h"
#include "bridge/sms.h"
#include "common/string_util.h"

namespace {

// Where a deleted item was found, in the library's words; empty when it does not say.
std::string DeletedFrom(plist_t dict) {
    std::string from;
    plist_t node = plist_dict_get_item(dict, "deleted_from");
    if (node == nullptr || !PlistStringText(node, &from)) from.clear();
    return from;
}

// Marks the record of a deleted item as such where its class carries the mark: a picture,
// and each message of a conversation with where it was found.
void MarkDeleted(const KindDescriptor& kind, plist_t dict, VqBase* record) {
    if (kind.picture) static_cast<Photo*>(record)->deleted = true;
    if (kind.type != CT_SMS) return;
    plist_t messages = plist_dict_get_item(dict, "message");
    if (messages == nullptr || plist_get_node_type(messages) != PLIST_ARRAY) return;
    Sms* conversation = static_cast<Sms*>(record);
    // The record kept one message per dictionary of the array, in order.
    size_t next = 0;
    for (uint32_t i = 0; i < plist_array_get_size(messages); ++i) {
        plist_t message = plist_array_get_item(messages, i);
        if (plist_get_node_type(message) != PLIST_DICT) continue;
        if (next >= conversation->messages.size()) break;
        std::string from = DeletedFrom(message);
        conversation->messages[next++]->deletedFrom = from.empty() ? DeletedFrom(dict) : from;
    }
}

}  // namespace

void DeletedList::Read(const KindDescriptor& kind, plist_t list) {
    const uint32_t count = list != nullptr && plist_get_node_type(list) == PLIST_ARRAY
                               ? plist_array_get_size(list)
                               : 0;
    for (uint32_t i = 0; i < count; ++i) {
        plist_t dict = plist_array_get_item(list, i);
        if (plist_get_node_type(dict) != PLIST_DICT) continue;
        VqBase* record = KindTable::MakeRecord(kind, dict);
        MarkDeleted(kind, dict, record);
        records.push_back(record);
        from.push_back(DeletedFrom(dict));
    }
}

wxString DeletedList::FromText(const std::string& from) {
    // TRANSLATORS: where a deleted item was found: the phone's own Recently Deleted store
    if (from == "recently-deleted") return _("Recently Deleted");
    // TRANSLATORS: where a deleted item was found: the unused space of its database file
    if (from == "free-space") return _("Free space");
    // TRANSLATORS: where a deleted item was found: an older page of the database's log
    if (from == "wal") return _("Database log");
    return StringUtil::FromUtf8(from);
}
