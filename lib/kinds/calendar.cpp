#include "kinds/calendar.h"

#include <sqlite3.h>

#include <cstring>
#include <string>

#include "base/backup_database.h"
#include "base/date_text.h"
#include "base/plist_file.h"
#include "base/row_value.h"
#include "kinds/recovered_database.h"
#include "kinds/reminder_store.h"

namespace {

const char kCalendarItemQuery[] =
    "select c.title,ci.summary as title,l.title as location,ci.description,ci.url,"
    "ci.start_date,ci.end_date,ci.start_tz,ci.all_day,ci.status,ci.ROWID from CalendarItem ci "
    "left join "
    "Location l  on ci.location_id = l.ROWID left join Calendar c on c.ROWID = ci.calendar_id";

const char kEventQuery[] =
    "select c.title as type, e.summary as title,e.location,e.description,e.url,e.start_date,"
    "e.end_date,e.start_tz,e.all_day,e.status,e.ROWID from Calendar c, Event e where c.rowid = "
    "e.calendar_id";

const char* const kReminderCalendars[] = {"Birthdays", "Facebook Birthdays",
                                          "DEFAULT_TASK_CALENDAR_NAME", "Reminders"};

// Start time zone of all-day and floating items: their times are wall-clock times.
const char kFloatingZone[] = "_float";

// Date-time text of a date in seconds since 2001: local time, or the stored wall-clock
// time of a floating item; empty when null (an open-ended item has no such date, and the
// moment of the scan would read as one).
std::string DateText(const char* column, bool floating) {
    if (column == nullptr) return "";
    long seconds = GetZeroIntIsNull(column);
    return Kind::TakeText(floating ? Convert2001FloatingDate(seconds)
                                   : Convert2001GMTtoDate(seconds));
}

// The ISO form of the same date: the day of an all-day item, the wall-clock time of a
// floating one, else the instant in UTC.
std::string IsoText(const char* column, bool floating, bool allDay) {
    if (column == nullptr) return "";
    long seconds = GetZeroIntIsNull(column);
    if (allDay) return Kind::TakeText(Iso2001Date(seconds));
    return Kind::TakeText(floating ? Iso2001WallClock(seconds) : Iso2001Instant(seconds));
}

bool IsReminderCalendar(const char* title) {
    if (title == nullptr) return false;
    for (const char* name : kReminderCalendars) {
        if (strcmp(title, name) == 0) return true;
    }
    return false;
}

// A flag column is set when it holds anything but nothing or the text "0".
bool IsSet(const char* column) {
    return column != nullptr && column[0] != '\0' && strcmp(column, "0") != 0;
}

}  // namespace

Calendar::Calendar() = default;
Calendar::~Calendar() = default;

plist_t Calendar::FindContent(void* device, int flag) {
    ReadOnce(device);
    return ConvertToPlist(flag);
}

bool Calendar::StreamContent(void* device, int flag, const ItemSink& sink) {
    ReadOnce(device);
    return StreamEach(
        items_.size(), [&](size_t i) { return DictOfType(i, flag); }, sink);
}

void Calendar::ReadOnce(void* device) {
    if (!items_.empty()) return;
    for (const DatabasePath& database :
         DatabasePaths(static_cast<const BackupDevice*>(device), DatabaseKey::Calendar)) {
        AddCalendarList(database);
    }
    for (const DatabasePath& database :
         DatabasePaths(static_cast<const BackupDevice*>(device), DatabaseKey::ReminderStore)) {
        ReminderStore::AddReminderList(database, &items_);
    }
}

plist_t Calendar::FindDeletedContent(void* device, int flag) {
    plist_t array = plist_new_array();
    for (const DatabasePath& database :
         DatabasePaths(static_cast<const BackupDevice*>(device), DatabaseKey::Calendar)) {
        SqlitePtr live = OpenBackupDatabase(database.path, database.walPath);
        std::vector<RecoveredRecord> records;
        if (!live || !KeptRecoveredRecords(database, &records)) continue;
        for (auto origin : {RecoveredDatabase::Origin::FreeSpace, RecoveredDatabase::Origin::Wal}) {
            SqlitePtr db = RecoveredDatabase::Build(
                live.get(), records, origin, {"CalendarItem", "Event"}, {"Location", "Calendar"});
            std::vector<std::unique_ptr<CalendarItem>> items;
            Reading reading{&items, ReminderStore::StoreName(database.path)};
            if (RecoveredDatabase::Count(db.get(), "CalendarItem") > 0) {
                RunQuery(db.get(), kCalendarItemQuery, CalendarDbCallback, &reading);
            } else {
                RunQuery(db.get(), kEventQuery, CalendarDbCallback, &reading);
            }
            for (const auto& item : items) {
                if (item->type != flag) continue;
                plist_t dict = ItemDict(*item);
                MarkDeleted(dict, RecoveredDatabase::OriginName(origin), "");
                plist_array_append_item(array, dict);
            }
        }
    }
    return array;
}

void Calendar::AddCalendarList(const DatabasePath& database) {
    SqlitePtr db = OpenBackupDatabase(database.path, database.walPath);
    if (db == nullptr) return;
    Reading reading{&items_, ReminderStore::StoreName(database.path)};
    if (RunQuery(db.get(), kCalendarItemQuery, CalendarDbCallback, &reading)) return;
    // Older databases keep their events in table Event and have no CalendarItem.
    RunQuery(db.get(), kEventQuery, CalendarDbCallback, &reading);
}

int Calendar::CalendarDbCallback(void* context, int count, char** values, char**) {
    if (count < 11) return 0;
    const Reading& reading = *static_cast<const Reading*>(context);
    auto item = std::make_unique<CalendarItem>();
    item->type = IsReminderCalendar(values[0]) ? 0 : 1;
    item->title = GetEmptyStringIsNull(values[1]);
    item->location = GetEmptyStringIsNull(values[2]);
    item->description = GetEmptyStringIsNull(values[3]);
    item->url = GetEmptyStringIsNull(values[4]);
    item->area = GetEmptyStringIsNull(values[7]);
    // An all-day item's times are midnights of its days, whatever zone it names.
    const bool allDay = IsSet(values[8]);
    const bool floating = allDay || item->area == kFloatingZone;
    item->start_date = DateText(values[5], floating);
    item->end_date = DateText(values[6], floating);
    item->start_iso = IsoText(values[5], floating, allDay);
    item->end_iso = IsoText(values[6], floating, allDay);
    item->all_day = allDay ? "YES" : "NO";
    item->status = IsSet(values[9]) ? "Completed" : "Uncompleted";
    item->item_id = reading.store + ":" + GetEmptyStringIsNull(values[10]);
    reading.items->push_back(std::move(item));
    return 0;
}

plist_t Calendar::ConvertToPlist(int flag) const {
    if (items_.empty()) return nullptr;
    return ArrayOf(items_.size(), [&](size_t i) { return DictOfType(i, flag); });
}

plist_t Calendar::DictOfType(size_t position, int flag) const {
    const CalendarItem& item = *items_[position];
    return item.type == flag ? ItemDict(item) : nullptr;
}

plist_t Calendar::ItemDict(const CalendarItem& item) {
    plist_t dict = plist_new_dict();
    InsertPlistDictString(dict, "title", item.title.c_str());
    plist_dict_set_item(dict, "type", plist_new_uint(static_cast<uint64_t>(item.type)));
    InsertPlistDictString(dict, "location", item.location.c_str());
    InsertPlistDictString(dict, "description", item.description.c_str());
    InsertPlistDictString(dict, "url", item.url.c_str());
    InsertPlistDictString(dict, "start_date", item.start_date.c_str());
    InsertPlistDictString(dict, "end_date", item.end_date.c_str());
    InsertPlistDictString(dict, "start_date_iso", item.start_iso.c_str());
    InsertPlistDictString(dict, "end_date_iso", item.end_iso.c_str());
    InsertPlistDictString(dict, "area", item.area.c_str());
    InsertPlistDictString(dict, "all_day", item.all_day.c_str());
    InsertPlistDictString(dict, "status", item.status.c_str());
    InsertPlistDictString(dict, "item_id", item.item_id.c_str());
    return dict;
}
