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

const char kReactionRows[] =
    " from message m left join handle h on h.ROWID = m.handle_id where "
    "m.associated_message_type between 2000 and 2006 or m.associated_message_type between "
    "3000 and 3006 order by m.date,m.ROWID";
const char kGuidLookup[] = "select ROWID from message where guid = ?";
const char kReplyQuery[] =
    "select m.ROWID,t.ROWID from message m join message t on t.guid = m.thread_originator_guid "
    "where m.thread_originator_guid is not null";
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
    // Tapback rows leave the conversations before any message is found by its place.
    ReadReactions();
    ReadReplies();
    ReadEdits();
    ReadAttachments();
}

std::string MessageLinks::Column(const char* column) const {
    return HasColumn(db_, "message", column) ? std::string("m.") + column : std::string("NULL");
}

void MessageLinks::ReadReactions() {
    if (!HasColumn(db_, "message", "associated_message_type") ||
        !HasColumn(db_, "message", "associated_message_guid")) {
        return;
    }
    StatementPtr rows = Prepare(
        db_, "select m.ROWID,m.associated_message_guid,m.associated_message_type," +
                 Column("associated_message_emoji") + ",m.is_from_me,h.id" + kReactionRows);
    StatementPtr lookup = Prepare(db_, kGuidLookup);
    if (rows == nullptr || lookup == nullptr) return;
    std::unordered_set<int64_t> reactionRows;
    std::vector<Pending> pending;
    sqlite3_stmt* row = rows.get();
    while (sqlite3_step(row) == SQLITE_ROW) {
        reactionRows.insert(sqlite3_column_int64(row, 0));
        const char* stored = Kind::ColumnText(row, 1);
        std::string_view guid = TargetGuid(stored != nullptr ? stored : "");
        if (guid.empty()) continue;
        sqlite3_reset(lookup.get());
        sqlite3_bind_text(lookup.get(), 1, guid.data(), static_cast<int>(guid.size()),
                          SQLITE_TRANSIENT);
        if (sqlite3_step(lookup.get()) != SQLITE_ROW) continue;
        Pending reaction;
        reaction.target = sqlite3_column_int64(lookup.get(), 0);
        const int type = sqlite3_column_int(row, 2);
        reaction.removes = type >= kRemoveReaction;
        reaction.reaction.kind = type - (reaction.removes ? kRemoveReaction : kAddReaction);
        if (reaction.reaction.kind < 0 || reaction.reaction.kind >= kReactionKinds) continue;
        reaction.reaction.emoji = GetEmptyStringIsNull(Kind::ColumnText(row, 3));
        if (sqlite3_column_int(row, 4) == 0) {
            reaction.reaction.from =
                MessageFields::PhoneOf(GetEmptyStringIsNull(Kind::ColumnText(row, 5)));
        }
        pending.push_back(std::move(reaction));
    }
    if (reactionRows.empty()) return;
    RemoveReactionRows(reactionRows);
    for (const Pending& reaction : pending) Apply(reaction);
}

void MessageLinks::RemoveReactionRows(const std::unordered_set<int64_t>& rows) {
    for (auto& entry : *map_) {
        std::vector<Chat::Message>& messages = entry.second->messages;
        size_t kept = 0;
        for (size_t i = 0; i < messages.size(); ++i) {
            if (rows.count(messages[i].rowId) != 0) continue;
            if (kept != i) messages[kept] = std::move(messages[i]);
            ++kept;
        }
        messages.resize(kept);
    }
    indexed_ = false;
}

void MessageLinks::IndexMessages() {
    index_.clear();
    indexed_ = true;
    for (auto& entry : *map_) {
        Chat* chat = entry.second.get();
        for (size_t i = 0; i < chat->messages.size(); ++i) {
            if (chat->messages[i].rowId != 0) index_.emplace(chat->messages[i].rowId, std::make_pair(chat, i));
        }
    }
}

Chat::Message* MessageLinks::Find(int64_t rowId, Chat** chat, size_t* index) {
    if (!indexed_) IndexMessages();
    auto found = index_.find(rowId);
    if (found == index_.end()) return nullptr;
    if (chat != nullptr) *chat = found->second.first;
    if (index != nullptr) *index = found->second.second;
    return &found->second.first->messages[found->second.second];
}

void MessageLinks::Apply(const Pending& pending) {
    Chat::Message* message = Find(pending.target);
    if (message == nullptr) return;
    std::vector<Chat::Reaction>& reactions = message->reactions;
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

void MessageLinks::ReadReplies() {
    if (!HasColumn(db_, "message", "thread_originator_guid")) return;
    StatementPtr rows = Prepare(db_, kReplyQuery);
    if (rows == nullptr) return;
    while (sqlite3_step(rows.get()) == SQLITE_ROW) {
        Chat* chat = nullptr;
        Chat* answered = nullptr;
        size_t index = 0;
        Chat::Message* reply = Find(sqlite3_column_int64(rows.get(), 0), &chat);
        if (reply == nullptr || Find(sqlite3_column_int64(rows.get(), 1), &answered, &index) == nullptr ||
            answered != chat) {
            continue;
        }
        reply->replyTo = static_cast<int64_t>(index);
    }
}

void MessageLinks::ReadEdits() {
    const std::string edited = Column("date_edited");
    const std::string retracted = Column("date_retracted");
    const std::string summary = Column("message_summary_info");
    if (edited == "NULL" && retracted == "NULL" && summary == "NULL") return;
    StatementPtr rows = Prepare(
        db_, "select m.ROWID," + edited + "," + retracted + "," + summary +
                 " from message m where coalesce(" + edited + ",0) <> 0 or coalesce(" +
                 retracted + ",0) <> 0 or " + summary + " is not null");
    if (rows == nullptr) return;
    sqlite3_stmt* row = rows.get();
    MessageSummaryDecoder decoder;
    while (sqlite3_step(row) == SQLITE_ROW) {
        Chat::Message* message = Find(sqlite3_column_int64(row, 0));
        if (message == nullptr) continue;
        const bool known = decoder.Decode(BlobOf(row, 3));
        if (sqlite3_column_int64(row, 1) != 0) {
            message->edited = true;
            for (const MessageSummaryDecoder::Version& version : decoder.Earlier()) {
                message->editHistory.push_back(
                    {version.text, version.date != 0 ? MessageFields::Date2001(version.date) : ""});
            }
        }
        if (sqlite3_column_int64(row, 2) != 0 || (known && decoder.Retracted())) {
            message->unsent = true;
            message->text.clear();
        }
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
        for (const auto& entry : byKey) {
            Chat::Message* message = Find(entry.first);
            if (message != nullptr) message->attachments = entry.second;
        }
        return;
    }
    while (sqlite3_step(joins.get()) == SQLITE_ROW) {
        auto positions = byKey.find(sqlite3_column_int64(joins.get(), 1));
        if (positions == byKey.end()) continue;
        Chat::Message* message = Find(sqlite3_column_int64(joins.get(), 0));
        if (message == nullptr) continue;
        for (size_t position : positions->second) {
            bool known = false;
            for (size_t held : message->attachments) known = known || held == position;
            if (!known) message->attachments.push_back(position);
        }
    }
}
