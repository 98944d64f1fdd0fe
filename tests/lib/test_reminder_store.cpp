// Reminders of the Reminders app's own stores beside those of the calendar database, in
// both store generations, and floating calendar times read under two time zones.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <string>
#include <vector>

#include "base/quarn_handles.h"
#include "fixture/backup_builder.h"
#include "fixture/calendar_fixture.h"
#include "fixture/content_list_helpers.h"
#include "fixture/reminders_fixture.h"

namespace {

using fixture::CalendarFixture;
using fixture::CalendarRow;
using fixture::Date2001Text;
using fixture::DictString;
using fixture::ManifestKind;
using fixture::ReminderRow;
using fixture::RemindersFixture;

const char kCalendarDb[] = "Library/Calendar/Calendar.sqlitedb";
const char kBerlin[] = "CET-1CEST,M3.5.0,M10.5.0/3";
const char kLosAngeles[] = "PST8PDT,M3.2.0,M11.1.0";
const char* const kKeys[] = {"title",    "location", "description", "url",   "start_date",
                             "end_date", "area",     "all_day",     "status"};

// Each item as its nine texts joined by "|", in key order.
std::vector<std::string> Items(plist_t list) {
    std::vector<std::string> items;
    for (uint32_t i = 0; list != nullptr && i < plist_array_get_size(list); ++i) {
        plist_t dict = plist_array_get_item(list, i);
        EXPECT_EQ(plist_dict_get_size(dict), 13u);
        std::string line;
        for (const char* key : kKeys) line += (line.empty() ? "" : "|") + DictString(dict, key);
        items.push_back(line);
    }
    return items;
}

// 2016-04-18 00:00:00 UTC and one second before the next midnight.
const double kDayStart = 482630400.0;
const double kDayEnd = kDayStart + 86399.0;

class ReminderStoreTest : public ::testing::TestWithParam<ManifestKind> {
  protected:
    ReminderStoreTest() : zone_(kBerlin), backup_(GetParam()) {}

    void AddStore(const std::string& id, const RemindersFixture& store) {
        ASSERT_TRUE(
            backup_.AddDatabase("HomeDomain", RemindersFixture::StorePath(id), store.Sql()));
    }
    std::vector<std::string> Read(iDeviceContentType type) {
        backup_.AnalyzedOnce();
        PlistPtr list = backup_.List(type);
        EXPECT_NE(list, nullptr);
        return Items(list.get());
    }

    fixture::ScopedTimeZone zone_;
    fixture::DeviceBackup backup_;
};

TEST_P(ReminderStoreTest, EveryStoreOfEitherGenerationIsListedAfterTheCalendarsReminders) {
    CalendarFixture calendar;
    CalendarRow old;
    old.summary = "From the calendar";
    calendar.AddItem(calendar.AddCalendar("Reminders"), old);
    CalendarRow event;
    event.summary = "An event";
    calendar.AddItem(calendar.AddCalendar("Home"), event);
    ASSERT_TRUE(backup_.AddDatabase("HomeDomain", kCalendarDb, calendar.Sql()));

    RemindersFixture later(RemindersFixture::Generation::Later);
    ReminderRow milk;
    milk.title = "Buy milk";
    milk.notes = "2 litres";
    milk.dueDate = 600000000.0;
    milk.timeZone = "Europe/Berlin";
    milk.completionDate = 600003600.5;
    milk.completed = true;
    later.AddReminder(milk);
    ReminderRow someday;  // no due date, no time zone
    someday.title = "Someday";
    later.AddReminder(someday);
    ReminderRow gone;
    gone.title = "Deleted";
    gone.markedForDeletion = true;
    later.AddReminder(gone);
    AddStore("5A7E1F2B-0C3D-4E5F-8A9B-0C1D2E3F4A5B", later);

    RemindersFixture ios13(RemindersFixture::Generation::Ios13);
    ReminderRow day;
    day.title = "Birthday card";
    day.dueDate = kDayStart;
    day.allDay = true;
    ios13.AddReminder(day);
    ReminderRow removed;
    removed.title = "Removed";
    removed.markedForDeletion = true;
    ios13.AddReminder(removed);
    AddStore("local", ios13);
    // Not a store: the side files and other names in the folder are not read.
    backup_.builder().AddFile("HomeDomain",
                              "Library/Reminders/Container_v1/Stores/Data-x.sqlite-wal", "wal");
    backup_.builder().AddFile("HomeDomain", "Library/Reminders/Container_v1/Stores/Other.sqlite",
                              "other");

    std::vector<std::string> expected = {
        "From the calendar||||" + Date2001Text(600000000) + "|" + Date2001Text(600003600) +
            "||NO|Uncompleted",
        "Buy milk||2 litres||" + Date2001Text(600000000) + "|" + Date2001Text(600003600) +
            "|Europe/Berlin|NO|Completed",
        "Someday|||||||NO|Uncompleted",
        "Birthday card||||2016-04-18 00:00:00|||YES|Uncompleted",
    };
    EXPECT_EQ(Read(CT_REMINDER), expected);
    EXPECT_EQ(Read(CT_CALENDAR).size(), 1u);
}

TEST_P(ReminderStoreTest, StoresAloneFillTheRemindersList) {
    RemindersFixture first(RemindersFixture::Generation::Later);
    ReminderRow a;
    a.title = "First store";
    first.AddReminder(a);
    RemindersFixture second(RemindersFixture::Generation::Later);
    ReminderRow b;
    b.title = "Second store";
    second.AddReminder(b);
    AddStore("A", first);
    AddStore("B", second);
    EXPECT_EQ(Read(CT_REMINDER).size(), 2u);
    EXPECT_EQ(Read(CT_CALENDAR), std::vector<std::string>{});
}

// All-day and floating items keep their wall-clock times wherever the user is.
TEST_P(ReminderStoreTest, FloatingAllDayItemReadsTheSameInEveryZone) {
    CalendarFixture calendar;
    CalendarRow day;
    day.summary = "Holiday";
    day.startDate = kDayStart;
    day.endDate = kDayEnd;
    day.startTz = "_float";
    day.allDay = 1;
    calendar.AddItem(calendar.AddCalendar("Home"), day);
    CalendarRow zoned;
    zoned.summary = "Call";
    zoned.startDate = kDayStart;
    zoned.endDate = kDayStart + 1800;
    zoned.startTz = "Europe/Berlin";
    calendar.AddItem(calendar.AddCalendar("Work"), zoned);
    // The zone database's names, and the same rules written out for a machine without it.
    for (const char* zone : {"Europe/Berlin", "America/Los_Angeles", kBerlin, kLosAngeles}) {
        SCOPED_TRACE(zone);
        fixture::ScopedTimeZone scoped(zone);
        fixture::DeviceBackup again(GetParam());
        ASSERT_TRUE(again.AddDatabase("HomeDomain", kCalendarDb, calendar.Sql()));
        again.AnalyzedOnce();
        PlistPtr list = again.List(CT_CALENDAR);
        std::vector<std::string> items = Items(list.get());
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0],
                  "Holiday||||2016-04-18 00:00:00|2016-04-18 23:59:59|_float|YES|"
                  "Uncompleted");
        EXPECT_EQ(items[1], "Call||||" + Date2001Text(482630400) + "|" +
                                Date2001Text(482630400 + 1800) + "|Europe/Berlin|NO|Uncompleted");
    }
}

INSTANTIATE_TEST_SUITE_P(BothManifests, ReminderStoreTest, fixture::BothManifestKinds(),
                         fixture::ManifestKindName);

}  // namespace
