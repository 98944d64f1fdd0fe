#include "kinds/deleted_messages.h"

#include <plist/plist.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/backup_database.h"
#include "base/date_text.h"
#include "base/plist_file.h"
#include "base/quarn_handles.h"
#include "base/row_value.h"
#include "kinds/contact.h"
#include "kinds/kind.h"
#include "kinds/message_body_decoder.h"
#include "kinds/message_fields.h"
#include "kinds/recovered_database.h"
#include "kinds/sms.h"

namespace {

const char kRecentlyDeleted[] = "recently-deleted";
const char kUnknown[] = "unknown";

// Recently Deleted: the message rows the join names, with their chat, in date order. The
// text goes through quarn_message_text when the database has attributedBody.
const char* const kRecoverableQueries[] = {
    ("select c.chat_identifier, c.display_name, m.country, m.service, "
     "quarn_message_text(m.text, m.attributedBody), m.date, m.is_from_me, m.ROWID, r.delete_date, "
     "r.chat_id from chat_recoverable_message_join r join message m on m.ROWID = r.message_id "
     "join chat c on c.ROWID = r.chat_id order by c.chat_identifier, m.date, m.ROWID"),
    ("select c.chat_identifier, c.display_name, m.country, m.service, m.text, m.date, "
     "m.is_from_me, m.ROWID, r.delete_date, r.chat_id from chat_recoverable_message_join r join "
     "message m on m.ROWID = r.message_id join chat c on c.ROWID = r.chat_id order by "
     "c.chat_identifier, m.date, m.ROWID"),
};
// The parts of a message's text that the phone moved out of its row, in order.
const char kPartQuery[] =
    "select part_text from recoverable_message_part where chat_id = ?1 and message_id = ?2 "
    "order by part_index";

// Recovered rows: each message placed by its join row and chat, else by its handle.
const char* const kRecoveredQueries[] = {
    ("select coalesce((select c.chat_identifier from chat_message_join j join chat c on c.ROWID = "
     "j.chat_id where j.message_id = m.ROWID limit 1), (select h.id from handle h where h.ROWID "
     "= m.handle_id), ''), '', m.country, m.service, quarn_message_text(m.text, "
     "m.attributedBody), m.date, m.is_from_me, m.ROWID from message m order by 1, m.date, "
     "m.ROWID"),
    ("select coalesce((select c.chat_identifier from chat_message_join j join chat c on c.ROWID = "
     "j.chat_id where j.message_id = m.ROWID limit 1), (select h.id from handle h where h.ROWID "
     "= m.handle_id), ''), '', m.country, m.service, m.text, m.date, m.is_from_me, m.ROWID from "
     "message m order by 1, m.date, m.ROWID"),
};
enum Column {
    kChat = 0,
    kName,
    kCountry,
    kService,
    kText,
    kDate,
    kFromMe,
    kRow,
    kDeleted,
    kChatRow
};

struct Conversation {
    std::string id;
    std::string name;  // a group's own name
    std::vector<Chat::Message> messages;
    std::vector<std::string> deletedDates;  // per message; "" when not known
    std::vector<std::string> deletedIsos;   // the same instants in ISO 8601
};
using Conversations = std::map<std::string, Conversation>;

StatementPtr Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    int prepared = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    StatementPtr statement(raw);
    return prepared == SQLITE_OK ? std::move(statement) : nullptr;
}

StatementPtr PrepareFirst(sqlite3* db, const char* const* queries, size_t count) {
    const bool withBody = Sms::RegisterTextFunction(db);
    for (size_t i = withBody ? 0 : 1; i < count; ++i) {
        if (StatementPtr statement = Prepare(db, queries[i])) return statement;
    }
    return nullptr;
}

std::string Text(sqlite3_stmt* row, int column) {
    return GetEmptyStringIsNull(Kind::ColumnText(row, column));
}

// The text of the message's parts, each decoded as a body archive.
std::string PartsText(sqlite3_stmt* parts, int64_t chat, int64_t message) {
    if (parts == nullptr) return "";
    sqlite3_reset(parts);
    sqlite3_bind_int64(parts, 1, chat);
    sqlite3_bind_int64(parts, 2, message);
    std::string text;
    while (sqlite3_step(parts) == SQLITE_ROW) {
        const void* blob = sqlite3_column_blob(parts, 0);
        const int size = sqlite3_column_bytes(parts, 0);
        std::string_view decoded;
        if (blob != nullptr && size > 0 &&
            MessageBodyDecoder::DecodeText(
                std::string_view(static_cast<const char*>(blob), static_cast<size_t>(size)),
                &decoded)) {
            text += decoded;
        }
    }
    return text;
}

Chat::Message MessageOf(sqlite3_stmt* row) {
    Chat::Message message;
    message.country = Text(row, kCountry);
    message.service = Text(row, kService);
    message.text = MessageFields::Text(Kind::ColumnText(row, kText));
    message.date = MessageFields::Date2001(Kind::ColumnText(row, kDate));
    message.instant = MessageFields::Instant2001(Kind::ColumnText(row, kDate));
    message.type = sqlite3_column_int(row, kFromMe);
    message.rowId = sqlite3_column_int64(row, kRow);
    return message;
}

Conversation& ConversationOf(Conversations& conversations, sqlite3_stmt* row) {
    std::string id = Text(row, kChat);
    if (id.empty()) id = kUnknown;
    Conversation& conversation = conversations[id];
    conversation.id = id;
    if (conversation.name.empty()) conversation.name = Text(row, kName);
    return conversation;
}

void ReadRecentlyDeleted(sqlite3* db, Conversations* conversations) {
    StatementPtr rows = PrepareFirst(db, kRecoverableQueries, 2);
    StatementPtr parts = Prepare(db, kPartQuery);
    while (rows != nullptr && sqlite3_step(rows.get()) == SQLITE_ROW) {
        sqlite3_stmt* row = rows.get();
        Chat::Message message = MessageOf(row);
        if (message.text.empty()) {
            message.text =
                PartsText(parts.get(), sqlite3_column_int64(row, kChatRow), message.rowId);
        }
        Conversation& conversation = ConversationOf(*conversations, row);
        const bool dated = sqlite3_column_type(row, kDeleted) != SQLITE_NULL;
        const char* deleted = Kind::ColumnText(row, kDeleted);
        conversation.messages.push_back(std::move(message));
        conversation.deletedDates.push_back(dated ? MessageFields::Date2001(deleted) : "");
        conversation.deletedIsos.push_back(
            dated ? Kind::TakeText(Iso1970Instant(MessageFields::Instant2001(deleted))) : "");
    }
}

void ReadRecovered(sqlite3* db, Conversations* conversations) {
    // Each message looks up its join row: without this the lookup reads every live join
    // row of the store once per message (a minute for a store of 100,000 messages).
    sqlite3_exec(db, "create index recovered_join_by_message on chat_message_join(message_id)",
                 nullptr, nullptr, nullptr);
    StatementPtr rows = PrepareFirst(db, kRecoveredQueries, 2);
    while (rows != nullptr && sqlite3_step(rows.get()) == SQLITE_ROW) {
        Conversation& conversation = ConversationOf(*conversations, rows.get());
        conversation.messages.push_back(MessageOf(rows.get()));
        conversation.deletedDates.emplace_back();
        conversation.deletedIsos.emplace_back();
    }
}

std::string NameOf(Contact* contact, void* device, const std::string& phone) {
    const char* name = contact != nullptr && !phone.empty()
                           ? contact->FindNameByPhone(device, phone.c_str())
                           : nullptr;
    return name != nullptr ? name : "";
}

// Appends one dictionary per conversation, in the live list's shape, every message and
// the conversation marked with from.
void Append(Conversations& conversations, const char* from, Contact* contact,
            const BackupDevice* device, plist_t array) {
    for (auto& entry : conversations) {
        Conversation& conversation = entry.second;
        Sms::ChatMap map;
        auto chat = std::make_unique<Chat>();
        chat->id = conversation.id;
        chat->phone = conversation.id == kUnknown ? "" : MessageFields::PhoneOf(conversation.id);
        chat->another = !conversation.name.empty()
                            ? conversation.name
                            : NameOf(contact, const_cast<BackupDevice*>(device), chat->phone);
        chat->messages = std::move(conversation.messages);
        map[chat->id] = std::move(chat);
        const uint32_t before = plist_array_get_size(array);
        Sms::ConvertToPlist(map, array);
        if (plist_array_get_size(array) == before) continue;
        plist_t dict = plist_array_get_item(array, before);
        Kind::MarkDeleted(dict, from, "");
        plist_t messages = plist_dict_get_item(dict, "message");
        for (uint32_t i = 0; messages != nullptr && i < plist_array_get_size(messages); ++i) {
            const bool dated = i < conversation.deletedDates.size();
            Kind::MarkDeleted(plist_array_get_item(messages, i), from,
                              dated ? conversation.deletedDates[i] : std::string(),
                              dated ? conversation.deletedIsos[i] : std::string());
        }
    }
}

}  // namespace

plist_t DeletedMessages::Find(const BackupDevice* device, Contact* contact) {
    plist_t array = plist_new_array();
    if (contact != nullptr) contact->ReadAhead(const_cast<BackupDevice*>(device));
    for (const DatabasePath& database : Kind::DatabasePaths(device, DatabaseKey::Sms)) {
        SqlitePtr live = OpenBackupDatabase(database.path, database.walPath);
        if (!live) continue;
        Conversations recentlyDeleted;
        ReadRecentlyDeleted(live.get(), &recentlyDeleted);
        Append(recentlyDeleted, kRecentlyDeleted, contact, device, array);
        std::vector<RecoveredRecord> records;
        if (!Kind::RecoveredRecords(database, &records)) continue;
        for (auto origin : {RecoveredDatabase::Origin::FreeSpace, RecoveredDatabase::Origin::Wal}) {
            // Recovered join, chat and handle rows place a message as well as live ones.
            SqlitePtr db = RecoveredDatabase::Build(
                live.get(), records, origin, {"message", "chat_message_join", "chat", "handle"},
                {"chat_message_join", "chat", "handle"});
            Conversations recovered;
            ReadRecovered(db.get(), &recovered);
            Append(recovered, RecoveredDatabase::OriginName(origin), contact, device, array);
        }
    }
    return array;
}
