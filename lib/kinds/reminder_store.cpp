#include "kinds/reminder_store.h"

#include <sqlite3.h>

#include <string>

#include "base/backup_database.h"
#include "base/date_text.h"
#include "kinds/kind.h"

namespace {

// Each query gives: title, notes, due date, completion date, time zone, all-day flag,
// completed flag, row. They are tried in order; the first that prepares is the store's own.
const char* const kReminderQueries[] = {
    "select ZTITLE,ZNOTES,ZDUEDATE,ZCOMPLETIONDATE,ZTIMEZONE,ZALLDAY,ZCOMPLETED,Z_PK from "
    "ZREMCDREMINDER where coalesce(ZMARKEDFORDELETION,0) = 0",
    "select coalesce(ZTITLE1,ZTITLE),ZNOTES,ZDUEDATE,ZCOMPLETIONDATE,ZTIMEZONE,ZALLDAY,"
    "ZCOMPLETED,Z_PK from ZREMCDOBJECT where Z_ENT = (select Z_ENT from Z_PRIMARYKEY where Z_NAME "
    "= 'REMCDReminder') and coalesce(ZMARKEDFORDELETION,0) = 0",
    "select ZTITLE1,ZNOTES,ZDUEDATE,ZCOMPLETIONDATE,ZTIMEZONE,ZALLDAY,ZCOMPLETED,Z_PK from "
    "ZREMCDOBJECT where Z_ENT = (select Z_ENT from Z_PRIMARYKEY where Z_NAME = "
    "'REMCDReminder') and coalesce(ZMARKEDFORDELETION,0) = 0",
    "select ZTITLE,ZNOTES,ZDUEDATE,ZCOMPLETIONDATE,ZTIMEZONE,ZALLDAY,ZCOMPLETED,Z_PK from "
    "ZREMCDOBJECT where Z_ENT = (select Z_ENT from Z_PRIMARYKEY where Z_NAME = "
    "'REMCDReminder') and coalesce(ZMARKEDFORDELETION,0) = 0",
};

std::string Text(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

bool IsSet(sqlite3_stmt* statement, int column) {
    return sqlite3_column_type(statement, column) != SQLITE_NULL &&
           sqlite3_column_int64(statement, column) != 0;
}

// A date in seconds since 2001 (fraction dropped), "" when there is none. An all-day
// reminder or one bound to no time zone keeps its wall-clock time.
std::string DateText(sqlite3_stmt* statement, int column, bool floating) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) return "";
    long seconds = static_cast<long>(sqlite3_column_int64(statement, column));
    return Kind::TakeText(floating ? Convert2001FloatingDate(seconds)
                                   : Convert2001GMTtoDate(seconds));
}

// The same date in ISO 8601: the day of an all-day reminder, the wall-clock time of a
// floating one, else the instant in UTC; "" when there is none.
std::string IsoText(sqlite3_stmt* statement, int column, bool floating, bool allDay) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) return "";
    long seconds = static_cast<long>(sqlite3_column_int64(statement, column));
    if (allDay) return Kind::TakeText(Iso2001Date(seconds));
    return Kind::TakeText(floating ? Iso2001WallClock(seconds) : Iso2001Instant(seconds));
}

std::unique_ptr<CalendarItem> ReadItem(sqlite3_stmt* statement, const std::string& store) {
    auto item = std::make_unique<CalendarItem>();
    item->type = 0;
    item->title = Text(statement, 0);
    item->description = Text(statement, 1);
    item->area = Text(statement, 4);
    const bool allDay = IsSet(statement, 5);
    const bool floating = allDay || item->area.empty();
    item->start_date = DateText(statement, 2, floating);
    item->end_date = DateText(statement, 3, false);
    item->start_iso = IsoText(statement, 2, floating, allDay);
    item->end_iso = IsoText(statement, 3, false, false);
    item->all_day = allDay ? "YES" : "NO";
    item->status = IsSet(statement, 6) ? "Completed" : "Uncompleted";
    item->item_id = store + ":" + Text(statement, 7);
    return item;
}

}  // namespace

std::string ReminderStore::StoreName(const std::string& path) {
    std::string name = path.substr(path.rfind('/') + 1);
    // A protected backup's plaintext copy is named after its file: "f-<file>".
    if (name.compare(0, 2, "f-") == 0) name.erase(0, 2);
    return name;
}

void ReminderStore::AddReminderList(const DatabasePath& database, ItemList* items) {
    SqlitePtr db = OpenBackupDatabase(database.path, database.walPath);
    if (db == nullptr) return;
    for (const char* query : kReminderQueries) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db.get(), query, -1, &raw, nullptr) != SQLITE_OK) {
            sqlite3_finalize(raw);
            continue;
        }
        StatementPtr statement(raw);
        while (sqlite3_step(statement.get()) == SQLITE_ROW) {
            items->push_back(ReadItem(statement.get(), StoreName(database.path)));
        }
        return;
    }
}
