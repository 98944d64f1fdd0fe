#include "bridge/conversations_with_deleted.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "bridge/message.h"
#include "bridge/sms.h"

namespace {

// A copy of live with the messages of deleted among its own, by date (the library's
// "YYYY-MM-DD hh:mm:ss" texts sort as they read; equal dates keep live messages first).
Sms* Merged(const Sms& live, const Sms& deleted) {
    auto* merged = new Sms();
    merged->id = live.id;
    merged->phone = live.phone;
    merged->another = live.another;
    merged->group = live.group;
    merged->members = live.members;
    // (source conversation, index in it) in the merged order.
    std::vector<std::pair<const Sms*, size_t>> order;
    for (size_t i = 0; i < live.messages.size(); ++i) order.emplace_back(&live, i);
    for (size_t i = 0; i < deleted.messages.size(); ++i) order.emplace_back(&deleted, i);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return a.first->messages[a.second]->date < b.first->messages[b.second]->date;
    });
    std::map<std::pair<const Sms*, size_t>, size_t> placed;
    for (size_t i = 0; i < order.size(); ++i) placed[order[i]] = i;
    for (const auto& [source, index] : order) {
        auto copy = std::make_unique<Message>(*source->messages[index]);
        // A reply points into its own conversation's messages.
        if (copy->replyTo >= 0) {
            const auto answered = placed.find({source, static_cast<size_t>(copy->replyTo)});
            copy->replyTo = answered != placed.end() ? static_cast<int64_t>(answered->second) : -1;
        }
        merged->messages.push_back(std::move(copy));
    }
    return merged;
}

}  // namespace

ConversationsWithDeleted::ConversationsWithDeleted(const RecordList& live,
                                                   const DeletedList& deleted) {
    std::map<wxString, size_t> deletedById;
    for (size_t i = 0; i < deleted.records.size(); ++i) {
        const Sms& conversation = *static_cast<const Sms*>(deleted.records[i]);
        if (!conversation.id.empty()) deletedById.emplace(conversation.id, i);
    }
    std::vector<bool> merged(deleted.records.size(), false);
    for (VqBase* record : live) {
        const Sms& conversation = *static_cast<const Sms*>(record);
        const auto match =
            conversation.id.empty() ? deletedById.end() : deletedById.find(conversation.id);
        if (match == deletedById.end()) {
            records.push_back(record);
            continue;
        }
        merged[match->second] = true;
        records.push_back(
            Merged(conversation, *static_cast<const Sms*>(deleted.records[match->second])));
    }
    liveCount = records.size();
    for (size_t i = 0; i < deleted.records.size(); ++i) {
        if (merged[i]) continue;
        records.push_back(deleted.records[i]);
        from.push_back(i < deleted.from.size() ? deleted.from[i] : std::string());
    }
}
