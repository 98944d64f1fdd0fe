#include "kinds/sms.h"

#include <plist/plist.h>
#include <sqlite3.h>

#include <cctype>
#include <cstdint>
#include <string_view>

#include "base/backup_database.h"
#include "base/boundary_guard.h"
#include "base/date_text.h"
#include "base/plist_file.h"
#include "base/row_value.h"
#include "kinds/contact.h"
#include "kinds/message_body_decoder.h"
#include "kinds/repeated_row_filter.h"

namespace {

// The rows of the newer schema come by conversation, then by date, rows of one date in
// the order of their handle and row id: a conversation's messages in the order of a
// stable sort by date. Equal rows (a message under two chats of one identifier, or stored
// twice) then lie in one run of equal chat and date, where ReadMessageRows keeps the first
// of them; "select distinct" did that with a temporary B-tree over every row, which took
// about a third of the query's time.
const int kMessageColumns = 6;
const int kChatColumn = 0;
const int kDateColumn = 4;
const char kMessageQuery[] =
    "select c.chat_identifier,m.country,m.service,m.text,m.date,m.is_from_me from chat c, "
    "message m ,handle h where c.chat_identifier = h.id and m.handle_id = h.rowid order by "
    "c.chat_identifier,m.date,m.handle_id,m.rowid";
const char kMadridQuery[] =
    "select mc.rowid,m.country,m.madrid_service,m.madrid_handle,m.text,m.date,m.madrid_flags "
    "from message m,madrid_chat mc where m.madrid_handle=mc.chat_identifier order by m.date";

// The newer query for databases whose messages have attributedBody: devices from about
// iOS 16 on leave text NULL and keep the text there. The text column is read through
// kMessageTextFunction, so the body is decoded before the sort, which then never carries
// the blobs.
const char kMessageTextFunction[] = "quarn_message_text";
const char kBodyMessageQuery[] =
    "select c.chat_identifier,m.country,m.service,quarn_message_text(m.text,"
    "m.attributedBody),m.date,m.is_from_me from chat c, message m ,handle h where "
    "c.chat_identifier = h.id and m.handle_id = h.rowid order by "
    "c.chat_identifier,m.date,m.handle_id,m.rowid";

// iOS 4 and 5: conversations in msg_group, their parties in group_member, messages with
// group_id, flags 2 (received) or 3 (sent) and dates in seconds since 1970. An iOS 5
// database also holds its iMessages in the same table (is_madrid 1), which the madrid
// query reads; the first query leaves them out, the second serves iOS 4, which lacks the
// column.
const char kGroupQuery[] =
    "select g.ROWID,(select gm.address from group_member gm where gm.group_id = g.ROWID order "
    "by gm.ROWID limit 1) from msg_group g order by g.ROWID";
const char* const kGroupMessageQueries[] = {
    "select group_id,country,text,date,flags from message where flags in (2,3) and "
    "coalesce(is_madrid,0) = 0 order by date",
    "select group_id,country,text,date,flags from message where flags in (2,3) order by date",
};
const int kGroupSentFlags = 3;
const char kGroupService[] = "SMS";

// madrid_flags of a message the device received.
const int kMadridReceived = 12289;

// Newer devices count message dates in nanoseconds since 2001. No date in seconds comes
// near this bound (it lies beyond the year 5000), so anything above it is nanoseconds.
const int64_t kNanosecondThreshold = 100000000000LL;
const int64_t kNanosecondsPerSecond = 1000000000LL;

// Sets the message's date text and instant from its column.
void SetMessageDate(const char* text, Chat::Message* message) {
    int64_t stamp = GetZeroLongIsNull(text);
    if (stamp > kNanosecondThreshold) stamp /= kNanosecondsPerSecond;
    message->date = Kind::TakeText(Convert2001GMTtoDate(stamp));
    message->instant = UnixSecondsOf2001(stamp);
}

// The address without "-" and without white space of the C library's class.
std::string PhoneOf(const std::string& address) {
    std::string phone;
    phone.reserve(address.size());
    for (char c : address) {
        if (c != '-' && !isspace(static_cast<unsigned char>(c))) phone.push_back(c);
    }
    return phone;
}

// The text of a message as stored, attachment placeholders removed.
std::string MessageText(const char* text) {
    std::string result = GetEmptyStringIsNull(text);
    MessageBodyDecoder::RemoveAttachmentPlaceholders(&result);
    return result;
}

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

// The conversation stored under key, created (with only its id) on first sight.
Chat* ChatFor(void* context, const std::string& key, bool* created) {
    Sms::ChatMap& map = *static_cast<Sms::ChatMap*>(context);
    std::unique_ptr<Chat>& chat = map[key];
    *created = !chat;
    if (*created) {
        chat = std::make_unique<Chat>();
        chat->id = key;
    }
    return chat.get();
}

}  // namespace

Sms::Sms() = default;
Sms::~Sms() = default;

plist_t Sms::FindContent(void* device, int) {
    plist_t array = plist_new_array();
    maps_.clear();
    // The conversations are named once their messages are read.
    if (contact != nullptr) contact->ReadAhead(device);
    const BackupDevice* record = static_cast<const BackupDevice*>(device);
    for (const std::string& path : DatabasePaths(record, DatabaseKey::Sms)) {
        maps_.push_back(std::make_unique<ChatMap>());
        AddSmsList(device, maps_.back().get(), path.c_str(), array);
    }
    return array;
}

int Sms::AddSmsList(void* device, ChatMap* map, const char* path, plist_t array) {
    SqlitePtr db = OpenBackupDatabase(path);
    if (!db) return -1;
    if (!AddBodyMessages(db.get(), map) &&
        !ReadMessageRows(db.get(), false, &MessageCallback, map)) {
        RunQuery(db.get(), kMadridQuery, &MessageMadridCallback, map);
    }
    AddGroupMessages(db.get(), map);
    db.reset();
    for (auto& entry : *map) {
        Chat& chat = *entry.second;
        const char* name =
            contact != nullptr ? contact->FindNameByPhone(device, chat.phone.c_str()) : nullptr;
        if (name != nullptr && chat.another.empty()) chat.another.append(name);
    }
    ConvertToPlist(*map, array);
    return 0;
}

bool Sms::AddBodyMessages(sqlite3* db, ChatMap* map) {
    if (!HasColumn(db, "message", "attributedBody")) return false;
    // Rows read before a failure stay; the older queries would only repeat them.
    return ReadMessageRows(db, true, &MessageCallback, map) || !map->empty();
}

bool Sms::ReadMessageRows(sqlite3* db, bool withBody, RowCallback callback, void* context) {
    // A function of this connection only: the database itself is not touched.
    if (withBody && sqlite3_create_function_v2(
                        db, kMessageTextFunction, 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                        &MessageTextFunction, nullptr, nullptr, nullptr) != SQLITE_OK) {
        return false;
    }
    StatementPtr statement = Prepare(db, withBody ? kBodyMessageQuery : kMessageQuery);
    if (statement == nullptr || sqlite3_column_count(statement.get()) != kMessageColumns) {
        return false;
    }
    sqlite3_stmt* row = statement.get();
    // A callback that throws stops the reading, as it stops a query of RunQuery.
    return BoundaryGuard::Run("message rows", false, [&] {
        RepeatedRowFilter repeats(kMessageColumns, {kChatColumn, kDateColumn});
        char* texts[kMessageColumns];
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(row)) == SQLITE_ROW) {
            if (repeats.Repeated(row)) continue;
            for (int column = 0; column < kMessageColumns; ++column) {
                texts[column] = const_cast<char*>(Kind::ColumnText(row, column));
                // Out of memory while converting: the end of the reading, as for sqlite3_exec.
                if (texts[column] == nullptr && sqlite3_column_type(row, column) != SQLITE_NULL) {
                    return false;
                }
            }
            if (callback(context, kMessageColumns, texts, nullptr) != 0) return false;
        }
        return rc == SQLITE_DONE;
    });
}

void Sms::AddGroupMessages(sqlite3* db, ChatMap* map) {
    StatementPtr groups = Prepare(db, kGroupQuery);
    if (groups == nullptr) return;
    std::map<int64_t, Chat*> byGroup;
    while (sqlite3_step(groups.get()) == SQLITE_ROW) {
        std::string address = GetEmptyStringIsNull(Kind::ColumnText(groups.get(), 1));
        if (address.empty()) continue;
        bool created = false;
        Chat* chat = ChatFor(map, address, &created);
        if (created) chat->phone = PhoneOf(address);
        byGroup[sqlite3_column_int64(groups.get(), 0)] = chat;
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
            message.text = MessageText(Kind::ColumnText(row, 2));
            message.instant = GetZeroLongIsNull(Kind::ColumnText(row, 3));
            message.date = TakeText(Convert1900GMTDate(static_cast<long>(message.instant)));
            message.type = sqlite3_column_int64(row, 4) == kGroupSentFlags ? 1 : 0;
            chat->second->messages.push_back(std::move(message));
        }
        return;
    }
}

int Sms::MessageCallback(void* context, int columns, char** texts, char**) {
    if (columns < 6) return 0;
    std::string key = GetEmptyStringIsNull(texts[0]);
    bool created = false;
    Chat* chat = ChatFor(context, key, &created);
    if (created) chat->phone = PhoneOf(key);
    Chat::Message message;
    message.country = GetEmptyStringIsNull(texts[1]);
    message.service = GetEmptyStringIsNull(texts[2]);
    message.text = MessageText(texts[3]);
    SetMessageDate(texts[4], &message);
    message.type = GetZeroIntIsNull(texts[5]);
    chat->messages.push_back(std::move(message));
    return 0;
}

int Sms::MessageMadridCallback(void* context, int columns, char** texts, char**) {
    if (columns < 7) return 0;
    bool created = false;
    Chat* chat = ChatFor(context, GetEmptyStringIsNull(texts[0]), &created);
    Chat::Message message;
    message.country = GetEmptyStringIsNull(texts[1]);
    message.service = GetEmptyStringIsNull(texts[2]);
    if (chat->phone.empty()) chat->phone = PhoneOf(GetEmptyStringIsNull(texts[3]));
    message.text = MessageText(texts[4]);
    SetMessageDate(texts[5], &message);
    message.type = GetZeroIntIsNull(texts[6]) == kMadridReceived ? 0 : 1;
    chat->messages.push_back(std::move(message));
    return 0;
}

void Sms::ConvertToPlist(const ChatMap& map, plist_t array) {
    for (const auto& entry : map) {
        const Chat& chat = *entry.second;
        plist_t dict = plist_new_dict();
        InsertPlistDictString(dict, "id", chat.id.c_str());
        InsertPlistDictString(dict, "phone", chat.phone.c_str());
        InsertPlistDictString(dict, "another", chat.another.c_str());
        if (!chat.messages.empty()) {
            plist_t messages = plist_new_array();
            for (const Chat::Message& message : chat.messages) {
                plist_t item = plist_new_dict();
                InsertPlistDictString(item, "country", message.country.c_str());
                InsertPlistDictString(item, "service", message.service.c_str());
                InsertPlistDictString(item, "text", message.text.c_str());
                InsertPlistDictString(item, "date", message.date.c_str());
                InsertPlistDictString(item, "date_iso",
                                      TakeText(Iso1970Instant(message.instant)).c_str());
                plist_dict_set_item(
                    item, "type",
                    plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(message.type))));
                plist_array_append_item(messages, item);
            }
            plist_dict_set_item(dict, "message", messages);
        }
        plist_array_append_item(array, dict);
    }
}
