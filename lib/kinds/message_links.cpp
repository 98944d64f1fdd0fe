#include "kinds/message_links.h"

#include <string>
#include <string_view>
#include <vector>

#include "base/backup_database.h"
#include "base/row_value.h"
#include "kinds/kind.h"
#include "kinds/message_fields.h"
#include "kinds/message_summary_decoder.h"
#include "kinds/sms_attachment.h"

namespace {

// Tapbacks are stored as messages of these types: 2000 + kind adds one, 3000 + kind takes
// it back (kinds 0 love to 5 question, 6 an emoji).
const int kAddReaction = 2000;
const int kRemoveReaction = 3000;
const int kReactionKinds = 7;

const char kGuidLookup[] = "select ROWID from message where guid = ?";
const char kAttachmentJoinQuery[] =
    "select message_id,attachment_id from message_attachment_join order by ROWID";

bool HasColumn(sqlite3* db, const char* table, const char* column) {
    return sqlite3_table_column_metadata(db, nullptr, table, column, nullptr, nullptr, nullptr,
                                         nullptr, nullptr) == SQLITE_OK;
}

StatementPtr Prepare(sqlite3* db, const std::string& query) {
    sqlite3_stmt* raw = nullptr;
    int prepared = sqlite3_prepare_v2(db, query.c_str(), -1, &raw, nullptr);
    StatementPtr statement(raw);
    return prepared == SQLITE_OK ? std::move(statement) : nullptr;
}

// The guid a tapback names: "p:N/GUID" names part N of GUID, "bp:GUID" the whole message.
std::string_view TargetGuid(std::string_view stored) {
    if (stored.substr(0, 2) == "p:") {
        size_t slash = stored.find('/');
        return slash == std::string_view::npos ? std::string_view() : stored.substr(slash + 1);
    }
    if (stored.substr(0, 3) == "bp:") return stored.substr(3);
    return stored;
}

std::string_view BlobOf(sqlite3_stmt* row, int column) {
    const void* bytes = sqlite3_column_blob(row, column);
    int size = sqlite3_column_bytes(row, column);
    if (bytes == nullptr || size <= 0) return std::string_view();
    return std::string_view(static_cast<const char*>(bytes), static_cast<size_t>(size));
}

}  // namespace

MessageLinks::MessageLinks(sqlite3* db, Sms::ChatMap* map, const SmsAttachment* attachments,
                           size_t database)
    : db_(db), map_(map), attachments_(attachments), database_(database) {}

void MessageLinks::Read() {
    ReadRows();
    ReadAttachments();
    if (reactionRows_.empty() && wanted_.empty()) return;
    Place();
    for (const Reaction& reaction : reactions_) Apply(reaction);
    for (const Reply& reply : replies_) {
        Chat* chat = nullptr;
        Chat* answered = nullptr;
        size_t index = 0;
        Chat::Message* message = Find(reply.message, &chat);
        if (message != nullptr && Find(reply.answered, &answered, &index) != nullptr &&
            answered == chat) {
            message->Linked().replyTo = static_cast<int64_t>(index);
        }
    }
    for (Edit& edit : edits_) {
        Chat::Message* message = Find(edit.message);
        if (message == nullptr) continue;
        Chat::Links& links = message->Linked();
        links.edited = edit.edited;
        links.editHistory = std::move(edit.history);
        if (edit.unsent) {
            links.unsent = true;
            message->text.clear();
        }
    }
    for (auto& files : files_) {
        Chat::Message* message = Find(files.first);
        if (message != nullptr) message->Linked().attachments = std::move(files.second);
    }
}

std::string MessageLinks::Column(const char* column) const {
    return HasColumn(db_, "message", column) ? std::string("m.") + column : std::string("NULL");
}

void MessageLinks::ReadRows() {
    const std::string type = Column("associated_message_type");
    const std::string guid = Column("associated_message_guid");
    const std::string thread = Column("thread_originator_guid");
    const std::string edited = Column("date_edited");
    const std::string retracted = Column("date_retracted");
    const std::string summary = Column("message_summary_info");
    const std::string none = "NULL";
    if ((type == none || guid == none) && thread == none && edited == none && retracted == none &&
        summary == none) {
        return;
    }
    StatementPtr rows = Prepare(
        db_, "select m.ROWID," + type + "," + guid + "," + Column("associated_message_emoji") +
                 ",m.is_from_me,h.id," + thread + "," + edited + "," + retracted + "," + summary +
                 " from message m left join handle h on h.ROWID = m.handle_id where " + type +
                 " between 2000 and 2006 or " + type + " between 3000 and 3006 or " + thread +
                 " is not null or coalesce(" + edited + ",0) <> 0 or coalesce(" + retracted +
                 ",0) <> 0 or " + summary + " is not null order by m.date,m.ROWID");
    StatementPtr lookup = Prepare(db_, kGuidLookup);
    if (rows == nullptr || lookup == nullptr) return;
    // The row id of the message with the guid; 0 when there is none.
    const auto rowOf = [&](std::string_view wanted) -> int64_t {
        if (wanted.empty()) return 0;
        sqlite3_reset(lookup.get());
        sqlite3_bind_text(lookup.get(), 1, wanted.data(), static_cast<int>(wanted.size()),
                          SQLITE_TRANSIENT);
        return sqlite3_step(lookup.get()) == SQLITE_ROW ? sqlite3_column_int64(lookup.get(), 0) : 0;
    };
    MessageSummaryDecoder decoder;
    sqlite3_stmt* row = rows.get();
    while (sqlite3_step(row) == SQLITE_ROW) {
        const int64_t rowId = sqlite3_column_int64(row, 0);
        const int kind = sqlite3_column_int(row, 1);
        if ((kind >= kAddReaction && kind < kAddReaction + kReactionKinds) ||
            (kind >= kRemoveReaction && kind < kRemoveReaction + kReactionKinds)) {
            reactionRows_.insert(rowId);
            const char* stored = Kind::ColumnText(row, 2);
            Reaction reaction;
            reaction.target = rowOf(TargetGuid(stored != nullptr ? stored : ""));
            if (reaction.target == 0) continue;
            reaction.removes = kind >= kRemoveReaction;
            reaction.reaction.kind = kind - (reaction.removes ? kRemoveReaction : kAddReaction);
            reaction.reaction.emoji = GetEmptyStringIsNull(Kind::ColumnText(row, 3));
            if (sqlite3_column_int(row, 4) == 0) {
                reaction.reaction.from =
                    MessageFields::PhoneOf(GetEmptyStringIsNull(Kind::ColumnText(row, 5)));
            }
            wanted_.insert(reaction.target);
            reactions_.push_back(std::move(reaction));
            continue;
        }
        const char* answered = Kind::ColumnText(row, 6);
        if (answered != nullptr) {
            Reply reply{rowId, rowOf(answered)};
            if (reply.answered != 0) {
                wanted_.insert(rowId);
                wanted_.insert(reply.answered);
                replies_.push_back(reply);
            }
        }
        Edit edit;
        edit.message = rowId;
        const bool known = decoder.Decode(BlobOf(row, 9));
        edit.edited = sqlite3_column_int64(row, 7) != 0;
        edit.unsent = sqlite3_column_int64(row, 8) != 0 || (known && decoder.Retracted());
        if (!edit.edited && !edit.unsent) continue;
        if (edit.edited) {
            for (const MessageSummaryDecoder::Version& version : decoder.Earlier()) {
                edit.history.push_back(
                    {version.text, version.date != 0 ? MessageFields::Date2001(version.date) : ""});
            }
        }
        wanted_.insert(rowId);
        edits_.push_back(std::move(edit));
    }
}

void MessageLinks::ReadAttachments() {
    if (attachments_ == nullptr) return;
    // Positions of this database's listed attachments by the key their row carries.
    std::unordered_map<int64_t, std::vector<size_t>> byKey;
    const auto& assets = attachments_->Assets();
    for (size_t i = 0; i < assets.size(); ++i) {
        if (assets[i]->database == database_ && !assets[i]->path.empty()) {
            byKey[assets[i]->key].push_back(i);
        }
    }
    if (byKey.empty()) return;
    StatementPtr joins = Prepare(db_, kAttachmentJoinQuery);
    if (joins == nullptr) {
        // The older schema names the message on the attachment row itself.
        if (!HasColumn(db_, "madrid_attachment", "message_id")) return;
        files_ = std::move(byKey);
    } else {
        while (sqlite3_step(joins.get()) == SQLITE_ROW) {
            auto positions = byKey.find(sqlite3_column_int64(joins.get(), 1));
            if (positions == byKey.end()) continue;
            std::vector<size_t>& held = files_[sqlite3_column_int64(joins.get(), 0)];
            for (size_t position : positions->second) {
                bool known = false;
                for (size_t kept : held) known = known || kept == position;
                if (!known) held.push_back(position);
            }
        }
    }
    for (const auto& files : files_) wanted_.insert(files.first);
}

void MessageLinks::Place() {
    places_.reserve(wanted_.size());
    for (auto& entry : *map_) {
        Chat* chat = entry.second.get();
        std::vector<Chat::Message>& messages = chat->messages;
        size_t kept = 0;
        for (size_t i = 0; i < messages.size(); ++i) {
            const int64_t rowId = messages[i].rowId;
            if (!reactionRows_.empty() && reactionRows_.count(rowId) != 0) continue;
            if (kept != i) messages[kept] = std::move(messages[i]);
            if (wanted_.count(rowId) != 0) places_.emplace(rowId, std::make_pair(chat, kept));
            ++kept;
        }
        messages.resize(kept);
    }
}

Chat::Message* MessageLinks::Find(int64_t rowId, Chat** chat, size_t* index) {
    auto found = places_.find(rowId);
    if (found == places_.end()) return nullptr;
    if (chat != nullptr) *chat = found->second.first;
    if (index != nullptr) *index = found->second.second;
    return &found->second.first->messages[found->second.second];
}

void MessageLinks::Apply(const Reaction& pending) {
    Chat::Message* message = Find(pending.target);
    if (message == nullptr) return;
    std::vector<Chat::Reaction>& reactions = message->Linked().reactions;
    if (!pending.removes) {
        reactions.push_back(pending.reaction);
        return;
    }
    // The latest of the sender's reactions of that kind, else the sender's latest.
    for (int sameKind = 1; sameKind >= 0; --sameKind) {
        for (size_t i = reactions.size(); i-- > 0;) {
            if (reactions[i].from == pending.reaction.from &&
                (sameKind == 0 || reactions[i].kind == pending.reaction.kind)) {
                reactions.erase(reactions.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }
}
