#include "kinds/sms.h"

#include <plist/plist.h>
#include <sqlite3.h>

#include <cstdint>
#include <string_view>

#include "base/backup_database.h"
#include "base/boundary_guard.h"
#include "base/date_text.h"
#include "base/plist_file.h"
#include "base/row_value.h"
#include "kinds/contact.h"
#include "kinds/deleted_messages.h"
#include "kinds/group_chats.h"
#include "kinds/message_body_decoder.h"
#include "kinds/message_fields.h"
#include "kinds/message_links.h"
#include "kinds/repeated_row_filter.h"
#include "kinds/sms_attachment.h"

namespace {

// The rows of the newer schema come by conversation, then by date, rows of one date in
// the order of their handle and row id: a conversation's messages in the order of a
// stable sort by date. Equal rows (a message under two chats of one identifier, or stored
// twice) then lie in one run of equal chat and date, where ReadMessageRows keeps the first
// of them; "select distinct" did that with a temporary B-tree over every row, which took
// about a third of the query's time.
const int kMessageColumns = 6;
const int kRowColumns = 7;  // and the row id, which the repeats leave out of the comparison
const int kChatColumn = 0;
const int kDateColumn = 4;
const char kMessageQuery[] =
    "select c.chat_identifier,m.country,m.service,m.text,m.date,m.is_from_me,m.ROWID from "
    "chat c, message m ,handle h where c.chat_identifier = h.id and m.handle_id = h.rowid "
    "order by c.chat_identifier,m.date,m.handle_id,m.rowid";
const char kMadridQuery[] =
    "select mc.rowid,m.country,m.madrid_service,m.madrid_handle,m.text,m.date,m.madrid_flags,"
    "m.ROWID from message m,madrid_chat mc where m.madrid_handle=mc.chat_identifier order by "
    "m.date";

// The newer query for databases whose messages have attributedBody: devices from about
// iOS 16 on leave text NULL and keep the text there. The text column is read through
// kMessageTextFunction, so the body is decoded before the sort, which then never carries
// the blobs.
const char kMessageTextFunction[] = "quarn_message_text";
const char kBodyMessageQuery[] =
    "select c.chat_identifier,m.country,m.service,quarn_message_text(m.text,"
    "m.attributedBody),m.date,m.is_from_me,m.ROWID from chat c, message m ,handle h where "
    "c.chat_identifier = h.id and m.handle_id = h.rowid order by "
    "c.chat_identifier,m.date,m.handle_id,m.rowid";

// iOS 4 and 5: conversations in msg_group, their parties in group_member, messages with
// group_id, flags 2 (received) or 3 (sent) and dates in seconds since 1970. An iOS 5
// database also holds its iMessages in the same table (is_madrid 1), which the madrid
// query reads; the first query leaves them out, the second serves iOS 4, which lacks the
// column.
const char kGroupQuery[] =
    "select g.ROWID,gm.address from msg_group g join group_member gm on gm.group_id = g.ROWID "
    "order by g.ROWID,gm.ROWID";
const char* const kGroupMessageQueries[] = {
    "select group_id,country,text,date,flags,address,ROWID from message where flags in (2,3) "
    "and coalesce(is_madrid,0) = 0 order by date",
    "select group_id,country,text,date,flags,address,ROWID from message where flags in (2,3) "
    "order by date",
};
const int kGroupSentFlags = 3;
const char kGroupService[] = "SMS";
const char kGroupPrefix[] = "group-";

// madrid_flags of a message the device received.
const int kMadridReceived = 12289;

// quarn_message_text(text, body): text when it is neither NULL nor empty, else the text
// the body archive holds, else NULL.
void MessageTextFunction(sqlite3_context* context, int, sqlite3_value** values) {
    if (sqlite3_value_type(values[0]) != SQLITE_NULL && sqlite3_value_bytes(values[0]) > 0) {
        sqlite3_result_value(context, values[0]);
        return;
    }
    const void* body = sqlite3_value_blob(values[1]);
    int size = sqlite3_value_bytes(values[1]);
    std::string_view text;
    if (body != nullptr && size > 0 &&
        MessageBodyDecoder::DecodeText(
            std::string_view(static_cast<const char*>(body), static_cast<size_t>(size)), &text)) {
        sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return;
    }
    sqlite3_result_null(context);
}

bool HasColumn(sqlite3* db, const char* table, const char* column) {
    return sqlite3_table_column_metadata(db, nullptr, table, column, nullptr, nullptr, nullptr,
                                         nullptr, nullptr) == SQLITE_OK;
}

StatementPtr Prepare(sqlite3* db, const char* query) {
    sqlite3_stmt* raw = nullptr;
    int prepared = sqlite3_prepare_v2(db, query, -1, &raw, nullptr);
    StatementPtr statement(raw);
    return prepared == SQLITE_OK ? std::move(statement) : nullptr;
}

// Messages the user deleted that the phone keeps for about 30 days (iOS 16 and later);
// the phone shows them only in Recently Deleted.
void ReadRecentlyDeleted(sqlite3* db, std::unordered_set<int64_t>* ids) {
    StatementPtr rows = Prepare(db, "select message_id from chat_recoverable_message_join");
    while (rows != nullptr && sqlite3_step(rows.get()) == SQLITE_ROW) {
        ids->insert(sqlite3_column_int64(rows.get(), 0));
    }
}

// The conversation stored under key, created (with only its id) on first sight.
Chat* ChatFor(Sms::ChatMap* map, const std::string& key, bool* created) {
    std::unique_ptr<Chat>& chat = (*map)[key];
    *created = !chat;
    if (*created) {
        chat = std::make_unique<Chat>();
        chat->id = key;
    }
    return chat.get();
}

const char* const kReactionNames[] = {"love",      "like",     "dislike", "laugh",
                                      "emphasize", "question", "emoji"};

void InsertUint(plist_t dict, const char* key, uint64_t value) {
    plist_dict_set_item(dict, key, plist_new_uint(value));
}

plist_t ReactionsPlist(const std::vector<Chat::Reaction>& reactions) {
    plist_t array = plist_new_array();
    for (const Chat::Reaction& reaction : reactions) {
        plist_t item = plist_new_dict();
        InsertPlistDictString(item, "type", kReactionNames[reaction.kind]);
        if (!reaction.emoji.empty()) InsertPlistDictString(item, "emoji", reaction.emoji.c_str());
        InsertPlistDictString(item, "from", reaction.from.c_str());
        InsertPlistDictString(item, "from_name", reaction.fromName.c_str());
        plist_array_append_item(array, item);
    }
    return array;
}

plist_t EditsPlist(const std::vector<Chat::Edit>& edits) {
    plist_t array = plist_new_array();
    for (const Chat::Edit& edit : edits) {
        plist_t item = plist_new_dict();
        InsertPlistDictString(item, "text", edit.text.c_str());
        InsertPlistDictString(item, "date", edit.date.c_str());
        plist_array_append_item(array, item);
    }
    return array;
}

plist_t MembersPlist(const std::vector<Chat::Member>& members) {
    plist_t array = plist_new_array();
    for (const Chat::Member& member : members) {
        plist_t item = plist_new_dict();
        InsertPlistDictString(item, "phone", member.phone.c_str());
        InsertPlistDictString(item, "name", member.name.c_str());
        plist_array_append_item(array, item);
    }
    return array;
}

plist_t MessagePlist(const Chat::Message& message, const SmsAttachment* attachments) {
    plist_t item = plist_new_dict();
    InsertPlistDictString(item, "country", message.country.c_str());
    InsertPlistDictString(item, "service", message.service.c_str());
    InsertPlistDictString(item, "text", message.text.c_str());
    InsertPlistDictString(item, "date", message.date.c_str());
    InsertPlistDictString(item, "date_iso",
                          Kind::TakeText(Iso1970Instant(message.instant)).c_str());
    InsertUint(item, "type", static_cast<uint64_t>(static_cast<int64_t>(message.type)));
    if (!message.links) return item;
    const Chat::Links& links = *message.links;
    if (!links.sender.empty()) {
        InsertPlistDictString(item, "sender", links.sender.c_str());
        InsertPlistDictString(item, "sender_name", links.senderName.c_str());
    }
    if (!links.reactions.empty()) {
        plist_dict_set_item(item, "reactions", ReactionsPlist(links.reactions));
    }
    if (links.edited) {
        InsertPlistDictString(item, "edited", "1");
        if (!links.editHistory.empty()) {
            plist_dict_set_item(item, "edit_history", EditsPlist(links.editHistory));
        }
    }
    if (links.unsent) InsertPlistDictString(item, "unsent", "1");
    if (links.replyTo >= 0) InsertUint(item, "reply_to", static_cast<uint64_t>(links.replyTo));
    plist_t files = nullptr;
    for (size_t position : links.attachments) {
        plist_t file = attachments != nullptr ? attachments->AssetDict(position) : nullptr;
        if (file == nullptr) continue;
        if (files == nullptr) files = plist_new_array();
        plist_array_append_item(files, file);
    }
    if (files != nullptr) plist_dict_set_item(item, "attachments", files);
    return item;
}

}  // namespace

Sms::Sms() = default;
Sms::~Sms() = default;

bool Sms::RegisterTextFunction(sqlite3* db) {
    // A function of this connection only: the database itself is not touched.
    return sqlite3_create_function_v2(db, kMessageTextFunction, 2,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      &MessageTextFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
}

plist_t Sms::FindDeletedContent(void* device, int) {
    return DeletedMessages::Find(static_cast<const BackupDevice*>(device), contact);
}

plist_t Sms::FindContent(void* device, int) {
    plist_t array = plist_new_array();
    ItemOutput output(array);
    PutConversations(device, output);
    return array;
}

bool Sms::StreamContent(void* device, int, const ItemSink& sink) {
    ItemOutput output(sink);
    PutConversations(device, output);
    return !output.Stopped();
}

void Sms::PutConversations(void* device, ItemOutput& output) {
    names_.clear();
    // The conversations are named once their messages are read.
    if (contact != nullptr) contact->ReadAhead(device);
    const BackupDevice* record = static_cast<const BackupDevice*>(device);
    const std::vector<DatabasePath> databases = DatabasePaths(record, DatabaseKey::Sms);
    // The messages' attachments, numbered as the attachments list numbers them.
    attachments_ = std::make_unique<SmsAttachment>();
    for (const DatabasePath& database : databases) attachments_->AddAttachmentList(database);
    attachments_->ResolveFiles(record);
    for (database_ = 0; database_ < databases.size() && !output.Stopped(); ++database_) {
        ChatMap map;
        AddSmsList(device, &map, databases[database_], output);
    }
    attachments_.reset();
    names_.clear();
}

int Sms::AddSmsList(void* device, ChatMap* map, const DatabasePath& database, ItemOutput& output) {
    SqlitePtr db = OpenBackupDatabase(database.path, database.walPath);
    if (!db) return -1;
    Reading reading;
    reading.map = map;
    ReadRecentlyDeleted(db.get(), &reading.recentlyDeleted);
    const bool withBody =
        HasColumn(db.get(), "message", "attributedBody") && RegisterTextFunction(db.get());
    GroupChats::Read(db.get(), withBody, &reading);
    if (!AddBodyMessages(db.get(), &reading) &&
        !ReadMessageRows(db.get(), false, &MessageCallback, &reading)) {
        RunQuery(db.get(), kMadridQuery, &MessageMadridCallback, &reading);
    }
    AddGroupMessages(db.get(), map);
    MessageLinks(db.get(), map, attachments_.get(), database_).Read();
    db.reset();
    NameConversations(device, map);
    // Each conversation goes as soon as its dictionary is made: a stream holds one
    // conversation's dictionary at a time, and the messages read shrink as it goes.
    for (auto& entry : *map) {
        if (!output.Put(ChatDict(*entry.second, attachments_.get()))) break;
        entry.second.reset();
    }
    return 0;
}

std::string Sms::NameOf(void* device, const std::string& phone) {
    if (contact == nullptr || phone.empty()) return "";
    auto known = names_.find(phone);
    if (known != names_.end()) return known->second;
    const char* name = contact->FindNameByPhone(device, phone.c_str());
    return names_[phone] = name != nullptr ? name : "";
}

void Sms::NameConversations(void* device, ChatMap* map) {
    for (auto& entry : *map) {
        Chat& chat = *entry.second;
        if (chat.group) {
            std::string names;
            for (Chat::Member& member : chat.members) {
                member.name = NameOf(device, member.phone);
                if (!names.empty()) names += ", ";
                names += member.name.empty() ? member.phone : member.name;
            }
            if (chat.another.empty()) chat.another = names;
        } else {
            const char* name =
                contact != nullptr ? contact->FindNameByPhone(device, chat.phone.c_str()) : nullptr;
            if (name != nullptr && chat.another.empty()) chat.another.append(name);
        }
        for (Chat::Message& message : chat.messages) {
            if (!message.links) continue;
            Chat::Links& links = *message.links;
            if (!links.sender.empty()) links.senderName = NameOf(device, links.sender);
            for (Chat::Reaction& reaction : links.reactions) {
                reaction.fromName = NameOf(device, reaction.from);
            }
        }
    }
}

bool Sms::AddBodyMessages(sqlite3* db, Reading* reading) {
    if (!HasColumn(db, "message", "attributedBody")) return false;
    // Rows read before a failure stay; the older queries would only repeat them.
    return ReadMessageRows(db, true, &MessageCallback, reading) || !reading->map->empty();
}

bool Sms::ReadMessageRows(sqlite3* db, bool withBody, RowCallback callback, void* context) {
    if (withBody && !RegisterTextFunction(db)) return false;
    StatementPtr statement = Prepare(db, withBody ? kBodyMessageQuery : kMessageQuery);
    if (statement == nullptr || sqlite3_column_count(statement.get()) != kRowColumns) {
        return false;
    }
    sqlite3_stmt* row = statement.get();
    // A callback that throws stops the reading, as it stops a query of RunQuery.
    return BoundaryGuard::Run("message rows", false, [&] {
        RepeatedRowFilter repeats(kMessageColumns, {kChatColumn, kDateColumn});
        char* texts[kRowColumns];
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(row)) == SQLITE_ROW) {
            if (repeats.Repeated(row)) continue;
            for (int column = 0; column < kRowColumns; ++column) {
                texts[column] = const_cast<char*>(Kind::ColumnText(row, column));
                // Out of memory while converting: the end of the reading, as for sqlite3_exec.
                if (texts[column] == nullptr && sqlite3_column_type(row, column) != SQLITE_NULL) {
                    return false;
                }
            }
            if (callback(context, kRowColumns, texts, nullptr) != 0) return false;
        }
        return rc == SQLITE_DONE;
    });
}

void Sms::AddGroupMessages(sqlite3* db, ChatMap* map) {
    StatementPtr groups = Prepare(db, kGroupQuery);
    if (groups == nullptr) return;
    std::map<int64_t, std::vector<std::string>> members;
    while (sqlite3_step(groups.get()) == SQLITE_ROW) {
        std::string address = GetEmptyStringIsNull(Kind::ColumnText(groups.get(), 1));
        if (!address.empty()) members[sqlite3_column_int64(groups.get(), 0)].push_back(address);
    }
    std::map<int64_t, Chat*> byGroup;
    for (const auto& group : members) {
        const std::vector<std::string>& addresses = group.second;
        bool created = false;
        if (addresses.size() == 1) {
            Chat* chat = ChatFor(map, addresses[0], &created);
            if (created) chat->phone = MessageFields::PhoneOf(addresses[0]);
            byGroup[group.first] = chat;
            continue;
        }
        Chat* chat = ChatFor(map, kGroupPrefix + std::to_string(group.first), &created);
        chat->group = true;
        for (const std::string& address : addresses) {
            chat->members.push_back({MessageFields::PhoneOf(address), ""});
        }
        byGroup[group.first] = chat;
    }
    for (const char* query : kGroupMessageQueries) {
        StatementPtr messages = Prepare(db, query);
        if (messages == nullptr) continue;
        sqlite3_stmt* row = messages.get();
        while (sqlite3_step(row) == SQLITE_ROW) {
            auto chat = byGroup.find(sqlite3_column_int64(row, 0));
            if (chat == byGroup.end()) continue;
            Chat::Message message;
            message.country = GetEmptyStringIsNull(Kind::ColumnText(row, 1));
            message.service = kGroupService;
            message.text = MessageFields::Text(Kind::ColumnText(row, 2));
            message.instant = GetZeroLongIsNull(Kind::ColumnText(row, 3));
            message.date = TakeText(Convert1900GMTDate(static_cast<long>(message.instant)));
            message.type = sqlite3_column_int64(row, 4) == kGroupSentFlags ? 1 : 0;
            message.rowId = sqlite3_column_int64(row, 6);
            if (chat->second->group && message.type == 0) {
                message.Linked().sender =
                    MessageFields::PhoneOf(GetEmptyStringIsNull(Kind::ColumnText(row, 5)));
            }
            chat->second->messages.push_back(std::move(message));
        }
        return;
    }
}

int Sms::MessageCallback(void* context, int columns, char** texts, char**) {
    if (columns < kRowColumns) return 0;
    Reading& reading = *static_cast<Reading*>(context);
    const int64_t rowId = GetZeroLongIsNull(texts[6]);
    // A message a group conversation holds is no message of its sender's own conversation.
    if (!reading.groupMessages.empty() && reading.groupMessages.count(rowId) != 0) return 0;
    // One in Recently Deleted is in the deleted list instead.
    if (!reading.recentlyDeleted.empty() && reading.recentlyDeleted.count(rowId) != 0) return 0;
    std::string key = GetEmptyStringIsNull(texts[0]);
    bool created = false;
    Chat* chat = ChatFor(reading.map, key, &created);
    if (created) chat->phone = MessageFields::PhoneOf(key);
    Chat::Message message;
    message.country = GetEmptyStringIsNull(texts[1]);
    message.service = GetEmptyStringIsNull(texts[2]);
    message.text = MessageFields::Text(texts[3]);
    message.date = MessageFields::Date2001(texts[4]);
    message.instant = MessageFields::Instant2001(texts[4]);
    message.type = GetZeroIntIsNull(texts[5]);
    message.rowId = rowId;
    chat->messages.push_back(std::move(message));
    return 0;
}

int Sms::MessageMadridCallback(void* context, int columns, char** texts, char**) {
    if (columns < 8) return 0;
    Reading& reading = *static_cast<Reading*>(context);
    bool created = false;
    Chat* chat = ChatFor(reading.map, GetEmptyStringIsNull(texts[0]), &created);
    Chat::Message message;
    message.country = GetEmptyStringIsNull(texts[1]);
    message.service = GetEmptyStringIsNull(texts[2]);
    if (chat->phone.empty()) chat->phone = MessageFields::PhoneOf(GetEmptyStringIsNull(texts[3]));
    message.text = MessageFields::Text(texts[4]);
    message.date = MessageFields::Date2001(texts[5]);
    message.instant = MessageFields::Instant2001(texts[5]);
    message.type = GetZeroIntIsNull(texts[6]) == kMadridReceived ? 0 : 1;
    message.rowId = GetZeroLongIsNull(texts[7]);
    chat->messages.push_back(std::move(message));
    return 0;
}

void Sms::ConvertToPlist(const ChatMap& map, plist_t array, const SmsAttachment* attachments) {
    for (const auto& entry : map)
        plist_array_append_item(array, ChatDict(*entry.second, attachments));
}

plist_t Sms::ChatDict(const Chat& chat, const SmsAttachment* attachments) {
    plist_t dict = plist_new_dict();
    InsertPlistDictString(dict, "id", chat.id.c_str());
    InsertPlistDictString(dict, "phone", chat.phone.c_str());
    InsertPlistDictString(dict, "another", chat.another.c_str());
    if (chat.group) {
        InsertPlistDictString(dict, "group", "1");
        plist_dict_set_item(dict, "members", MembersPlist(chat.members));
    }
    if (!chat.messages.empty()) {
        plist_t messages = plist_new_array();
        for (const Chat::Message& message : chat.messages) {
            plist_array_append_item(messages, MessagePlist(message, attachments));
        }
        plist_dict_set_item(dict, "message", messages);
    }
    return dict;
}
