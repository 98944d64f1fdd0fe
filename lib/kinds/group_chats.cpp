#include "kinds/group_chats.h"

#include <memory>
#include <string>

#include "base/backup_database.h"
#include "base/row_value.h"
#include "kinds/kind.h"
#include "kinds/message_fields.h"

namespace {

// Chats whose identifier names no handle: those the one-to-one query cannot pair.
#define QUARN_GROUP_CHAT "c.chat_identifier not in (select id from handle)"

const char kMemberQuery[] =
    "select c.chat_identifier,c.display_name,h.id from chat c left join chat_handle_join j on "
    "j.chat_id = c.ROWID left join handle h on h.ROWID = j.handle_id where " QUARN_GROUP_CHAT
    " order by c.chat_identifier,c.ROWID,j.ROWID";
const char kMessageQuery[] =
    "select c.chat_identifier,m.country,m.service,m.text,m.date,m.is_from_me,h.id,m.ROWID from "
    "chat c join chat_message_join j on j.chat_id = c.ROWID join message m on m.ROWID = "
    "j.message_id left join handle h on h.ROWID = m.handle_id where " QUARN_GROUP_CHAT
    " order by c.chat_identifier,m.date,m.ROWID";
const char kBodyMessageQuery[] =
    "select c.chat_identifier,m.country,m.service,quarn_message_text(m.text,m.attributedBody),"
    "m.date,m.is_from_me,h.id,m.ROWID from chat c join chat_message_join j on j.chat_id = "
    "c.ROWID join message m on m.ROWID = j.message_id left join handle h on h.ROWID = "
    "m.handle_id where " QUARN_GROUP_CHAT " order by c.chat_identifier,m.date,m.ROWID";

#undef QUARN_GROUP_CHAT

StatementPtr Prepare(sqlite3* db, const char* query) {
    sqlite3_stmt* raw = nullptr;
    int prepared = sqlite3_prepare_v2(db, query, -1, &raw, nullptr);
    StatementPtr statement(raw);
    return prepared == SQLITE_OK ? std::move(statement) : nullptr;
}

Chat* GroupFor(Sms::ChatMap* map, const std::string& id) {
    std::unique_ptr<Chat>& chat = (*map)[id];
    if (!chat) {
        chat = std::make_unique<Chat>();
        chat->id = id;
        chat->group = true;
    }
    return chat.get();
}

}  // namespace

void GroupChats::Read(sqlite3* db, bool withBody, Sms::Reading* reading) {
    // Most conversations are one-to-one: without a group chat the join is not read at all.
    if (ReadMembers(db, reading)) ReadMessages(db, withBody, reading);
}

bool GroupChats::ReadMembers(sqlite3* db, Sms::Reading* reading) {
    StatementPtr statement = Prepare(db, kMemberQuery);
    if (statement == nullptr) return false;
    bool any = false;
    sqlite3_stmt* row = statement.get();
    while (sqlite3_step(row) == SQLITE_ROW) {
        const char* id = Kind::ColumnText(row, 0);
        if (id == nullptr || *id == '\0') continue;
        Chat* chat = GroupFor(reading->map, id);
        any = true;
        if (chat->another.empty()) chat->another = GetEmptyStringIsNull(Kind::ColumnText(row, 1));
        std::string phone = MessageFields::PhoneOf(GetEmptyStringIsNull(Kind::ColumnText(row, 2)));
        if (phone.empty()) continue;
        bool known = false;
        for (const Chat::Member& member : chat->members) known = known || member.phone == phone;
        if (!known) chat->members.push_back({phone, ""});
    }
    return any;
}

void GroupChats::ReadMessages(sqlite3* db, bool withBody, Sms::Reading* reading) {
    StatementPtr statement = Prepare(db, withBody ? kBodyMessageQuery : kMessageQuery);
    if (statement == nullptr) return;
    sqlite3_stmt* row = statement.get();
    Chat* chat = nullptr;
    while (sqlite3_step(row) == SQLITE_ROW) {
        const char* id = Kind::ColumnText(row, 0);
        if (id == nullptr || *id == '\0') continue;
        const int64_t rowId = sqlite3_column_int64(row, 7);
        // A message under two chats of one identifier: the rows meet, as the order puts
        // one message's rows next to each other.
        if (!reading->groupMessages.insert(rowId).second) continue;
        if (chat == nullptr || chat->id != id) chat = GroupFor(reading->map, id);
        Chat::Message message;
        message.country = GetEmptyStringIsNull(Kind::ColumnText(row, 1));
        message.service = GetEmptyStringIsNull(Kind::ColumnText(row, 2));
        message.text = MessageFields::Text(Kind::ColumnText(row, 3));
        message.date = MessageFields::Date2001(Kind::ColumnText(row, 4));
        message.type = GetZeroIntIsNull(Kind::ColumnText(row, 5));
        message.rowId = rowId;
        if (message.type == 0) {
            message.Linked().sender =
                MessageFields::PhoneOf(GetEmptyStringIsNull(Kind::ColumnText(row, 6)));
        }
        chat->messages.push_back(std::move(message));
    }
}
