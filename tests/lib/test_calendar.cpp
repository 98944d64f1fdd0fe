// Calendar extractor against Calendar.sqlitedb files built by the tests: the split into
// events and reminders, flag and status texts, dates, both schemas, null against empty.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <string>
#include <vector>

#include "base/date_text.h"
#include "base/quarn_handles.h"
#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "fixture/calendar_fixture.h"
#include "fixture/content_list_helpers.h"
#include "kinds/calendar.h"

namespace {

using fixture::CalendarFixture;
using fixture::CalendarRow;
using fixture::DictString;
using fixture::ManifestKind;
using fixture::OlderCalendarFixture;

const char kCalendarDb[] = "Library/Calendar/Calendar.sqlitedb";
const char kZone[] = "CET-1CEST,M3.5.0,M10.5.0/3";
const char* const kKeys[] = {"title",    "location", "description", "url",   "start_date",
                             "end_date", "area",     "all_day",     "status"};

// Each item as its nine texts in key order; checks the "type" node against the list's flag.
std::vector<std::vector<std::string>> Items(plist_t list, int flag) {
    std::vector<std::vector<std::string>> items;
    EXPECT_EQ(plist_get_node_type(list), PLIST_ARRAY);
    for (uint32_t i = 0; i < plist_array_get_size(list); ++i) {
        plist_t dict = plist_array_get_item(list, i);
        EXPECT_EQ(plist_dict_get_size(dict), 13u);
        plist_t type = plist_dict_get_item(dict, "type");
        uint64_t value = 99;
        EXPECT_EQ(plist_get_node_type(type), PLIST_UINT);
        plist_get_uint_val(type, &value);
        EXPECT_EQ(value, static_cast<uint64_t>(flag));
        std::vector<std::string> texts;
        for (const char* key : kKeys) texts.push_back(DictString(dict, key));
        items.push_back(texts);
    }
    return items;
}

std::vector<std::string> Titles(plist_t list, int flag) {
    std::vector<std::string> titles;
    for (const auto& item : Items(list, flag)) titles.push_back(item[0]);
    return titles;
}

CalendarRow Row(const char* summary) {
    CalendarRow row;
    row.summary = summary;
    return row;
}

class CalendarTest : public ::testing::TestWithParam<ManifestKind> {
  protected:
    CalendarTest() : zone_(kZone), backup_(GetParam()) {}

    void Add(const std::string& sql) {
        ASSERT_TRUE(backup_.AddDatabase("HomeDomain", kCalendarDb, sql));
    }
    void Analyze() { ASSERT_TRUE(backup_.Analyze()); }
    PlistPtr Request(int flag) {
        BackupDevice* device = backup_.device();
        return PlistPtr(device->calendar->FindContent(device, flag));
    }

    fixture::ScopedTimeZone zone_;
    fixture::DeviceBackup backup_;
};

TEST_P(CalendarTest, RemindersAndBirthdaysAreSplitFromEvents) {
    CalendarFixture calendar;
    int64_t reminders = calendar.AddCalendar("Reminders");
    int64_t lowerCase = calendar.AddCalendar("reminders");
    int64_t birthdays = calendar.AddCalendar("Birthdays");
    int64_t facebook = calendar.AddCalendar("Facebook Birthdays");
    int64_t tasks = calendar.AddCalendar("DEFAULT_TASK_CALENDAR_NAME");
    int64_t home = calendar.AddCalendar("Home");
    int64_t untitled = calendar.AddCalendar(nullptr);
    calendar.AddItem(reminders, Row("Buy milk"));
    calendar.AddItem(lowerCase, Row("Lower case"));
    calendar.AddItem(birthdays, Row("Ann's birthday"));
    calendar.AddItem(std::nullopt, Row("No calendar"));
    calendar.AddItem(facebook, Row("Bob's birthday"));
    calendar.AddItem(home, Row("Dentist"));
    calendar.AddItem(tasks, Row("Task"));
    calendar.AddItem(untitled, Row("Untitled calendar"));
    Add(calendar.Sql());
    Analyze();
    PlistPtr events = Request(1);
    PlistPtr reminderList = Request(0);
    ASSERT_NE(events, nullptr);
    ASSERT_NE(reminderList, nullptr);
    EXPECT_EQ(Titles(events.get(), 1), (std::vector<std::string>{"Lower case", "No calendar",
                                                                 "Dentist", "Untitled calendar"}));
    EXPECT_EQ(Titles(reminderList.get(), 0),
              (std::vector<std::string>{"Buy milk", "Ann's birthday", "Bob's birthday", "Task"}));
}

TEST_P(CalendarTest, ColumnsBecomeTexts) {
    CalendarFixture calendar;
    int64_t home = calendar.AddCalendar("Home");
    CalendarRow full;
    full.summary = "Dentist";
    full.location = "High Street 5";
    full.description = "Bring the card";
    full.url = "https://dentist.example/";
    full.startDate = 507654321.5;
    full.endDate = 400000000.0;
    full.startTz = "Europe/Berlin";
    full.allDay = 1;
    full.status = 2;
    calendar.AddItem(home, full);
    CalendarRow empty;
    empty.allDay = std::nullopt;
    empty.status = std::nullopt;
    calendar.AddItem(home, empty);
    CalendarRow zero = Row("Zero flags");
    calendar.AddItem(home, zero);
    Add(calendar.Sql());
    Analyze();
    PlistPtr events = Request(1);
    ASSERT_NE(events, nullptr);
    std::vector<std::vector<std::string>> items = Items(events.get(), 1);
    ASSERT_EQ(items.size(), 3u);
    // All-day: its times are the stored wall-clock times, whatever zone it names.
    EXPECT_EQ(items[0], (std::vector<std::string>{"Dentist", "High Street 5", "Bring the card",
                                                  "https://dentist.example/", "2017-02-01 15:05:21",
                                                  "2013-09-04 15:06:40", "Europe/Berlin", "YES",
                                                  "Completed"}));
    EXPECT_EQ(items[1][0], "");
    EXPECT_EQ(items[1][1], "");
    EXPECT_EQ(items[1][6], "");
    EXPECT_EQ(items[1][7], "NO");
    EXPECT_EQ(items[1][8], "Uncompleted");
    EXPECT_EQ(items[2][7], "NO");
    EXPECT_EQ(items[2][8], "Uncompleted");
}

TEST_P(CalendarTest, NullDatesGiveEmptyDates) {
    CalendarFixture calendar;
    CalendarRow row = Row("Open ended");
    row.startDate = std::nullopt;
    row.endDate = std::nullopt;
    calendar.AddItem(calendar.AddCalendar("Home"), row);
    Add(calendar.Sql());
    Analyze();
    PlistPtr events = Request(1);
    ASSERT_NE(events, nullptr);
    std::vector<std::vector<std::string>> items = Items(events.get(), 1);
    ASSERT_EQ(items.size(), 1u);
    for (int column : {4, 5}) EXPECT_EQ(items[0][column], "");
}

TEST_P(CalendarTest, OnlyRemindersGiveAnEmptyEventListAndTheDatabaseIsReadOnce) {
    CalendarFixture calendar;
    calendar.AddItem(calendar.AddCalendar("Reminders"), Row("Call Ann"));
    Add(calendar.Sql());
    Analyze();
    PlistPtr events = Request(1);
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(plist_array_get_size(events.get()), 0u);
    // Served from the kept items: the database is gone but the list stays.
    ASSERT_EQ(remove(backup_.StoredPath("HomeDomain", kCalendarDb).c_str()), 0);
    PlistPtr reminders = Request(0);
    PlistPtr again = Request(0);
    ASSERT_NE(reminders, nullptr);
    EXPECT_EQ(Titles(reminders.get(), 0), std::vector<std::string>{"Call Ann"});
    EXPECT_EQ(Items(reminders.get(), 0), Items(again.get(), 0));
    EXPECT_NE(reminders.get(), again.get());
}

TEST_P(CalendarTest, OlderSchemaIsReadWithTheSecondQuery) {
    OlderCalendarFixture calendar;
    int64_t work = calendar.AddCalendar("Work");
    int64_t birthdays = calendar.AddCalendar("Birthdays");
    CalendarRow row = Row("Meeting");
    row.location = "Room 4";
    row.allDay = 1;
    calendar.AddEvent(work, row);
    calendar.AddEvent(birthdays, Row("Ann's birthday"));
    calendar.AddEvent(99, Row("Orphan event"));  // its calendar is gone: not listed
    Add(calendar.Sql());
    Analyze();
    PlistPtr events = Request(1);
    PlistPtr reminders = Request(0);
    ASSERT_NE(events, nullptr);
    std::vector<std::vector<std::string>> items = Items(events.get(), 1);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0][0], "Meeting");
    EXPECT_EQ(items[0][1], "Room 4");
    EXPECT_EQ(items[0][7], "YES");
    EXPECT_EQ(Titles(reminders.get(), 0), std::vector<std::string>{"Ann's birthday"});
}

TEST_P(CalendarTest, MissingCorruptOrForeignDatabaseGivesNullEveryTime) {
    Analyze();
    EXPECT_EQ(Request(1), nullptr);
    EXPECT_EQ(Request(0), nullptr);
    std::string foreign = backup_.TempPath("foreign.db");
    std::string halfSchema = backup_.TempPath("half.db");
    ASSERT_TRUE(fixture::WriteSqliteDatabase(foreign, "CREATE TABLE Unrelated (x);"));
    ASSERT_TRUE(fixture::WriteSqliteDatabase(halfSchema, "CREATE TABLE Calendar (x);"));
    const std::string contents[] = {fixture::ReadFile(foreign), fixture::ReadFile(halfSchema),
                                    std::string(3000, 'z'), ""};
    for (const std::string& bytes : contents) {
        fixture::DeviceBackup backup(GetParam());
        backup.builder().AddFile("HomeDomain", kCalendarDb, bytes);
        ASSERT_TRUE(backup.Analyze());
        BackupDevice* device = backup.device();
        EXPECT_EQ(PlistPtr(device->calendar->FindContent(device, 1)), nullptr);
        EXPECT_EQ(PlistPtr(device->calendar->FindContent(device, 0)), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(BothManifests, CalendarTest, fixture::BothManifestKinds(),
                         fixture::ManifestKindName);

}  // namespace
