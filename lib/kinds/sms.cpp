#include "sms.h"

#include <plist/plist.h>
#include <sqlite3.h>

#include <cctype>
#include <cstdint>

#include "backup_database.h"
#include "contact.h"
#include "date_text.h"
#include "plist_file.h"
#include "row_value.h"

namespace {

const char kMessageQuery[] =
    "select distinct c.chat_identifier,m.country,m.service,m.text,m.date,m.is_from_me from "
    "chat c, message m ,handle h where c.chat_identifier = h.id and m.handle_id = h.rowid "
    "order by m.date";
const char kMadridQuery[] =
    "select mc.rowid,m.country,m.madrid_service,m.madrid_handle,m.text,m.date,m.madrid_flags "
    "from message m,madrid_chat mc where m.madrid_handle=mc.chat_identifier order by m.date";

// madrid_flags of a message the device received.
const int kMadridReceived = 12289;

// Newer devices count message dates in nanoseconds since 2001. No date in seconds comes
// near this bound (it lies beyond the year 5000), so anything above it is nanoseconds.
const int64_t kNanosecondThreshold = 100000000000LL;
const int64_t kNanosecondsPerSecond = 1000000000LL;

std::string MessageDate(const char* text) {
    int64_t stamp = GetZeroLongIsNull(text);
    if (stamp > kNanosecondThreshold) stamp /= kNanosecondsPerSecond;
    return Kind::TakeText(Convert2001GMTtoDate(stamp));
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
    if (!RunQuery(db.get(), kMessageQuery, &MessageCallback, map)) {
        RunQuery(db.get(), kMadridQuery, &MessageMadridCallback, map);
    }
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

int Sms::MessageCallback(void* context, int columns, char** texts, char**) {
    if (columns < 6) return 0;
    std::string key = GetEmptyStringIsNull(texts[0]);
    bool created = false;
    Chat* chat = ChatFor(context, key, &created);
    if (created) chat->phone = PhoneOf(key);
    Chat::Message message;
    message.country = GetEmptyStringIsNull(texts[1]);
    message.service = GetEmptyStringIsNull(texts[2]);
    message.text = GetEmptyStringIsNull(texts[3]);
    message.date = MessageDate(texts[4]);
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
    message.text = GetEmptyStringIsNull(texts[4]);
    message.date = MessageDate(texts[5]);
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
