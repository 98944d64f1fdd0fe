#include "kinds/call_history.h"

#include <plist/plist.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "base/backup_database.h"
#include "base/boundary_guard.h"
#include "base/date_text.h"
#include "base/quarn_handles.h"
#include "base/row_value.h"
#include "kinds/contact.h"
#include "kinds/recovered_database.h"

namespace {

const char kCallQuery[] =
    "select name,address,date,flags,duration,country_code,network_code from call order by date "
    "desc";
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

std::string Text(sqlite3_stmt* row, int column) {
    return GetEmptyStringIsNull(Kind::ColumnText(row, column));
}

// The number GetZeroLongIsNull reads from the text SQLite gives for the column, without
// SQLite writing that text: an integer as it is, and a real (dates and durations of the
// store) truncated where its 15-digit text shows just its integer part with a fraction,
// which holds from 1 to 1e10 while the fraction is short of rounding up. Other values
// are read through their text.
long WholeNumber(sqlite3_stmt* row, int column) {
    int type = sqlite3_column_type(row, column);
    if (type == SQLITE_INTEGER) return static_cast<long>(sqlite3_column_int64(row, column));
    if (type == SQLITE_FLOAT) {
        double value = sqlite3_column_double(row, column);
        double whole = std::trunc(value);
        double size = std::fabs(value);
        if (value == 0 || (size >= 1 && size < 1e10 && std::fabs(value - whole) < 0.99999)) {
            return static_cast<long>(whole);
        }
    }
    return GetZeroLongIsNull(Kind::ColumnText(row, column));
}

// WholeNumber clamped to int, as GetZeroIntIsNull clamps.
int WholeInt(sqlite3_stmt* row, int column) {
    return static_cast<int>(std::clamp<long>(WholeNumber(row, column), INT_MIN, INT_MAX));
}

// A call from a row of the older database (seven columns) or of the store (eight).
void ReadCall(sqlite3_stmt* row, bool store, Call* call) {
    call->name = Text(row, 0);
    call->address = Text(row, 1);
    long date = WholeNumber(row, 2);
    call->date = Kind::TakeText(store ? Convert2001GMTtoDate(date) : Convert1900GMTDate(date));
    call->instant = store ? UnixSecondsOf2001(date) : date;
    int direction = WholeInt(row, 3);
    call->type = store ? StoreDirection(direction) : CallDirection(direction);
    const int seconds = WholeInt(row, 4);
    // An incoming call that lasted nothing was never answered.
    if (seconds == 0 && call->type == "Incoming") call->type = "Missed";
    call->duration = Kind::TakeText(ConvertSecondsToTime(static_cast<unsigned>(seconds)));
    call->country_code = Text(row, 5);
    call->network_code = Text(row, 6);
    if (store) call->location = Text(row, 7);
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
    for (const DatabasePath& database : DatabasePaths(record, DatabaseKey::CallHistory)) {
        AddCallHistoryList(device, database);
    }
    for (const DatabasePath& database : DatabasePaths(record, DatabaseKey::CallHistoryStoreOlder)) {
        AddCallHistoryStoreListiOS9(device, database);
    }
    for (const DatabasePath& database : DatabasePaths(record, DatabaseKey::CallHistoryStore)) {
        AddCallHistoryStoreListiOS10(device, database);
    }
    return ConvertToPlist();
}

plist_t CallHistory::FindDeletedContent(void* device, int) {
    plist_t array = plist_new_array();
    if (contact != nullptr) contact->ReadAhead(device);
    const BackupDevice* record = static_cast<const BackupDevice*>(device);
    for (const DatabasePath& database : DatabasePaths(record, DatabaseKey::CallHistory)) {
        AddDeletedCalls(device, database, {kCallQuery}, array);
    }
    for (const DatabasePath& database : DatabasePaths(record, DatabaseKey::CallHistoryStoreOlder)) {
        AddDeletedCalls(device, database, {kStoreQueryiOS9}, array);
    }
    for (const DatabasePath& database : DatabasePaths(record, DatabaseKey::CallHistoryStore)) {
        AddDeletedCalls(device, database, {kStoreQueryiOS10, kStoreQueryiOS9}, array);
    }
    return array;
}

void CallHistory::AddDeletedCalls(void* device, const DatabasePath& database,
                                  std::initializer_list<const char*> queries, plist_t array) const {
    SqlitePtr live = OpenBackupDatabase(database.path, database.walPath);
    std::vector<RecoveredRecord> records;
    if (!live || !RecoveredRecords(database, &records)) return;
    const bool store = *queries.begin() != kCallQuery;
    for (auto origin : {RecoveredDatabase::Origin::FreeSpace, RecoveredDatabase::Origin::Wal}) {
        SqlitePtr db =
            RecoveredDatabase::Build(live.get(), records, origin, {store ? "ZCALLRECORD" : "call"});
        CallList calls;
        // The live reading's queries, newest column set first, as for that key.
        for (const char* query : queries) {
            calls.clear();
            if (ReadRows(db.get(), query, store, &calls)) break;
        }
        LookUpNames(device, calls);
        for (const std::unique_ptr<Call>& call : calls) {
            plist_t dict = CallDict(*call);
            plist_array_append_item(array, dict);
            MarkDeleted(dict, RecoveredDatabase::OriginName(origin), "");
        }
    }
}

bool CallHistory::StreamContent(void* device, int flag, const ItemSink& sink) {
    if (!calls_.empty()) return Kind::StreamContent(device, flag, sink);
    if (contact != nullptr) contact->ReadAhead(device);
    const BackupDevice* record = static_cast<const BackupDevice*>(device);
    Stream stream{device, sink};
    for (const DatabasePath& database : DatabasePaths(record, DatabaseKey::CallHistory)) {
        StreamCalls(stream, database, kCallQuery, false);
        if (stream.stopped) return false;
    }
    for (const DatabasePath& database : DatabasePaths(record, DatabaseKey::CallHistoryStoreOlder)) {
        StreamCalls(stream, database, kStoreQueryiOS9, true);
        if (stream.stopped) return false;
    }
    // As AddCallHistoryStoreListiOS10: the older column set when the newer one gave nothing.
    for (const DatabasePath& database : DatabasePaths(record, DatabaseKey::CallHistoryStore)) {
        const size_t before = stream.handed;
        if (!StreamCalls(stream, database, kStoreQueryiOS10, true) && !stream.stopped &&
            stream.handed == before) {
            StreamCalls(stream, database, kStoreQueryiOS9, true);
        }
        if (stream.stopped) return false;
    }
    return true;
}

bool CallHistory::StreamCalls(Stream& stream, const DatabasePath& database, const char* query,
                              bool store) {
    SqlitePtr db = OpenBackupDatabase(database.path, database.walPath);
    if (!db) return false;
    sqlite3_stmt* raw = nullptr;
    int prepared = sqlite3_prepare_v2(db.get(), query, -1, &raw, nullptr);
    StatementPtr statement(raw);
    if (prepared != SQLITE_OK || sqlite3_column_count(raw) < (store ? 8 : 7)) return false;
    return BoundaryGuard::Run("call rows", false, [&] {
        int rc = SQLITE_ROW;
        Call call;
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            call = Call();
            ReadCall(raw, store, &call);
            if (call.name.empty() && contact != nullptr) {
                const char* name = contact->FindNameByPhone(stream.device, call.address.c_str());
                if (name != nullptr) call.name.append(name);
            }
            PlistPtr dict(CallDict(call));
            ++stream.handed;
            if (!stream.sink(dict.get())) {
                stream.stopped = true;
                return false;
            }
        }
        return rc == SQLITE_DONE;
    });
}

void CallHistory::AddCallHistoryList(void* device, const DatabasePath& database) {
    ReadCalls(device, database, kCallQuery, false);
}

void CallHistory::AddCallHistoryStoreListiOS9(void* device, const DatabasePath& database) {
    ReadCalls(device, database, kStoreQueryiOS9, true);
}

// Stores without the provider and location columns exist in newer backups too; they are
// read with the older column set rather than dropped, as long as the first attempt added
// nothing (a failure half-way must not list its rows twice).
void CallHistory::AddCallHistoryStoreListiOS10(void* device, const DatabasePath& database) {
    size_t before = calls_.size();
    if (ReadCalls(device, database, kStoreQueryiOS10, true)) return;
    if (calls_.size() == before) ReadCalls(device, database, kStoreQueryiOS9, true);
}

bool CallHistory::ReadCalls(void* device, const DatabasePath& database, const char* query,
                            bool store) {
    SqlitePtr db = OpenBackupDatabase(database.path, database.walPath);
    if (!db) return false;
    bool complete = ReadRows(db.get(), query, store, &calls_);
    db.reset();
    if (complete) LookUpNames(device, calls_);
    return complete;
}

bool CallHistory::ReadRows(sqlite3* db, const char* query, bool store, CallList* calls) {
    sqlite3_stmt* raw = nullptr;
    int prepared = sqlite3_prepare_v2(db, query, -1, &raw, nullptr);
    StatementPtr statement(raw);
    if (prepared != SQLITE_OK || sqlite3_column_count(raw) < (store ? 8 : 7)) return false;
    // A failure part-way keeps the calls read before it, as a stopped query did.
    return BoundaryGuard::Run("call rows", false, [&] {
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            calls->push_back(std::make_unique<Call>());
            ReadCall(raw, store, calls->back().get());
        }
        return rc == SQLITE_DONE;
    });
}

void CallHistory::LookUpNames(void* device, const CallList& calls) const {
    if (contact == nullptr) return;
    for (const std::unique_ptr<Call>& call : calls) {
        if (!call->name.empty()) continue;
        const char* name = contact->FindNameByPhone(device, call->address.c_str());
        if (name != nullptr) call->name.append(name);
    }
}

plist_t CallHistory::ConvertToPlist() const {
    if (calls_.empty()) return nullptr;
    plist_t array = plist_new_array();
    for (const std::unique_ptr<Call>& entry : calls_)
        plist_array_append_item(array, CallDict(*entry));
    return array;
}

plist_t CallHistory::CallDict(const Call& call) {
    // Seventeen nodes a call, the fewest its eight keys allow; libplist copies each text.
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "name", plist_new_string(call.name.c_str()));
    plist_dict_set_item(dict, "address", plist_new_string(call.address.c_str()));
    plist_dict_set_item(dict, "date", plist_new_string(call.date.c_str()));
    plist_dict_set_item(dict, "date_iso",
                        plist_new_string(TakeText(Iso1970Instant(call.instant)).c_str()));
    plist_dict_set_item(dict, "type", plist_new_string(call.type.c_str()));
    plist_dict_set_item(dict, "duration", plist_new_string(call.duration.c_str()));
    plist_dict_set_item(dict, "country_code", plist_new_string(call.country_code.c_str()));
    plist_dict_set_item(dict, "network_code", plist_new_string(call.network_code.c_str()));
    plist_dict_set_item(dict, "location", plist_new_string(call.location.c_str()));
    return dict;
}
