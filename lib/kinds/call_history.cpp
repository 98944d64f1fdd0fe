#include "call_history.h"

#include <plist/plist.h>
#include <sqlite3.h>

#include "backup_database.h"
#include "contact.h"
#include "date_text.h"
#include "plist_file.h"
#include "row_value.h"

namespace {

const char kCallQuery[] =
    "select name,address,date,flags,duration,country_code,network_code from call";
const char kStoreQueryiOS9[] =
    "select zname,zaddress,zdate,zoriginated,zduration,ziso_country_code,null,null from "
    "zcallrecord  order by zdate desc";
const char kStoreQueryiOS10[] =
    "select zname,zaddress,zdate,zoriginated,zduration,ziso_country_code,zservice_provider,"
    "zlocation from zcallrecord  order by zdate desc";

const char* CallDirection(int flags) {
    if (flags == 4) return "Incoming";
    if (flags == 5) return "Outgoing";
    return "Unknown";
}

const char* StoreDirection(int originated) {
    if (originated == 0) return "Incoming";
    if (originated == 1) return "Outgoing";
    return "Unknown";
}

// Appends a call with the columns every generation shares; the date is left to the caller.
Call* AppendCall(void* context, char** texts) {
    auto& calls = *static_cast<std::vector<std::unique_ptr<Call>>*>(context);
    calls.push_back(std::make_unique<Call>());
    Call* call = calls.back().get();
    call->name = GetEmptyStringIsNull(texts[0]);
    call->address = GetEmptyStringIsNull(texts[1]);
    call->duration =
        Kind::TakeText(ConvertSecondsToTime(static_cast<unsigned>(GetZeroIntIsNull(texts[4]))));
    call->country_code = GetEmptyStringIsNull(texts[5]);
    call->network_code = GetEmptyStringIsNull(texts[6]);
    return call;
}

}  // namespace

CallHistory::CallHistory() = default;
CallHistory::~CallHistory() = default;

plist_t CallHistory::FindContent(void* device, int) {
    if (!calls_.empty()) return ConvertToPlist();
    // The calls are named once they are read.
    if (contact != nullptr) contact->ReadAhead(device);
    const BackupDevice* record = static_cast<const BackupDevice*>(device);
    // Manifest.mbdb backups give the older databases, Manifest.db backups the newer store;
    // each reader collects only the keys its backups can hold.
    for (const std::string& path : DatabasePaths(record, DatabaseKey::CallHistory)) {
        AddCallHistoryList(device, path.c_str());
    }
    for (const std::string& path : DatabasePaths(record, DatabaseKey::CallHistoryStoreOlder)) {
        AddCallHistoryStoreListiOS9(device, path.c_str());
    }
    for (const std::string& path : DatabasePaths(record, DatabaseKey::CallHistoryStore)) {
        AddCallHistoryStoreListiOS10(device, path.c_str());
    }
    return ConvertToPlist();
}

void CallHistory::AddCallHistoryList(void* device, const char* path) {
    ReadCalls(device, path, kCallQuery, &CallHistoryDbCallback);
}

void CallHistory::AddCallHistoryStoreListiOS9(void* device, const char* path) {
    ReadCalls(device, path, kStoreQueryiOS9, &CallHistoryStoreDbCallback);
}

// Stores without the provider and location columns exist in newer backups too; they are
// read with the older column set rather than dropped, as long as the first attempt added
// nothing (a failure half-way must not list its rows twice).
void CallHistory::AddCallHistoryStoreListiOS10(void* device, const char* path) {
    size_t before = calls_.size();
    if (ReadCalls(device, path, kStoreQueryiOS10, &CallHistoryStoreDbCallback)) return;
    if (calls_.size() == before) {
        ReadCalls(device, path, kStoreQueryiOS9, &CallHistoryStoreDbCallback);
    }
}

bool CallHistory::ReadCalls(void* device, const char* path, const char* query,
                            RowCallback callback) {
    SqlitePtr db = OpenBackupDatabase(path);
    if (!db) return false;
    bool complete = RunQuery(db.get(), query, callback, &calls_);
    db.reset();
    if (complete) LookUpNames(device);
    return complete;
}

void CallHistory::LookUpNames(void* device) {
    if (contact == nullptr) return;
    for (const std::unique_ptr<Call>& call : calls_) {
        if (!call->name.empty()) continue;
        const char* name = contact->FindNameByPhone(device, call->address.c_str());
        if (name != nullptr) call->name.append(name);
    }
}

int CallHistory::CallHistoryDbCallback(void* context, int columns, char** texts, char**) {
    if (columns < 7) return 0;
    Call* call = AppendCall(context, texts);
    call->date = TakeText(Convert1900GMTDate(GetZeroLongIsNull(texts[2])));
    call->type = CallDirection(GetZeroIntIsNull(texts[3]));
    return 0;
}

int CallHistory::CallHistoryStoreDbCallback(void* context, int columns, char** texts, char**) {
    if (columns < 8) return 0;
    Call* call = AppendCall(context, texts);
    call->date = TakeText(Convert2001GMTtoDate(GetZeroLongIsNull(texts[2])));
    call->type = StoreDirection(GetZeroIntIsNull(texts[3]));
    call->location = GetEmptyStringIsNull(texts[7]);
    return 0;
}

plist_t CallHistory::ConvertToPlist() const {
    if (calls_.empty()) return nullptr;
    plist_t array = plist_new_array();
    for (const std::unique_ptr<Call>& call : calls_) {
        plist_t dict = plist_new_dict();
        InsertPlistDictString(dict, "name", call->name.c_str());
        InsertPlistDictString(dict, "address", call->address.c_str());
        InsertPlistDictString(dict, "date", call->date.c_str());
        InsertPlistDictString(dict, "type", call->type.c_str());
        InsertPlistDictString(dict, "duration", call->duration.c_str());
        InsertPlistDictString(dict, "country_code", call->country_code.c_str());
        InsertPlistDictString(dict, "network_code", call->network_code.c_str());
        InsertPlistDictString(dict, "location", call->location.c_str());
        plist_array_append_item(array, dict);
    }
    return array;
}
