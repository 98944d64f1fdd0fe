// Dates as kelvane-cli writes them, run under several zones: instants with their offset,
// exact in the hour repeated when clocks go back, and all-day items as days that no zone
// moves; hostile texts (formula cells, a URL with line breaks, invalid UTF-8, encoded
// surrogates) that come out harmless and read back as one record each.

#include <gtest/gtest.h>
#include <libical/ical.h>

#include <ctime>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_run.h"
#include "common/utf8_text.h"
#include "fixture/backup_builder.h"
#include "fixture/calendar_fixture.h"
#include "fixture/call_history_fixture.h"
#include "fixture/sms_fixture.h"
#include "strict_csv_reader.h"

namespace {

using fixture::ManifestKind;

const char* const kZones[] = {"Europe/Berlin", "America/Los_Angeles", "Asia/Kolkata", "UTC"};

// 2024-10-27 02:30 happens twice in Berlin: at 00:30 UTC (+02:00) and at 01:30 UTC (+01:00).
const int64_t kFirstHalfPast = fixture::Seconds2001(2024, 10, 27, 0, 30, 0);
const int64_t kSecondHalfPast = fixture::Seconds2001(2024, 10, 27, 1, 30, 0);
const int64_t kUnix2001 = 978307200;

// An ISO 8601 date-time with an offset ("...Z" or "...+hh:mm") as seconds since 1970; -1
// when the text is not one.
long long InstantOf(const std::string& text) {
    int year, month, day, hour, minute, second;
    if (text.size() < 20 || std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &year, &month,
                                        &day, &hour, &minute, &second) != 6)
        return -1;
    struct tm parts = {};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    long long seconds = timegm(&parts);
    const std::string zone = text.substr(19);
    if (zone == "Z") return seconds;
    int offsetHours = 0, offsetMinutes = 0;
    if (zone.size() != 6 ||
        std::sscanf(zone.c_str() + 1, "%2d:%2d", &offsetHours, &offsetMinutes) != 2)
        return -1;
    const long long offset = offsetHours * 3600LL + offsetMinutes * 60LL;
    return zone[0] == '+' ? seconds - offset : seconds + offset;
}

class CliDates : public ::testing::Test {
  protected:
    CliDates() : run_(tmp_.Path("home"), tmp_.path()) {}

    void SetUp() override {
        ASSERT_TRUE(fixture::MakeDirs(tmp_.Path("home")));
        fixture::BackupBuilder backup(Folder(), ManifestKind::Db);
        backup.SetInfoPlist(fixture::PlistDict().SetString("Device Name", "Zones"));
        fixture::CallHistoryStoreFixture calls;
        calls.Add(fixture::StoreCall().Address("+491511").Date(kFirstHalfPast).Duration(1));
        calls.Add(fixture::StoreCall().Address("+491512").Date(kSecondHalfPast).Duration(2));
        ASSERT_TRUE(calls.Write(tmp_.Path("calls.db")));
        backup.AddFileFromDisk("HomeDomain", "Library/CallHistoryDB/CallHistory.storedata",
                               tmp_.Path("calls.db"));

        fixture::CalendarFixture calendar;
        const int64_t home = calendar.AddCalendar("Home");
        fixture::CalendarRow holiday;
        holiday.summary = "Urlaub Portugal";
        holiday.startDate = fixture::Seconds2001(2024, 11, 29, 0, 0, 0);
        holiday.endDate = fixture::Seconds2001(2024, 12, 6, 0, 0, 0);
        holiday.startTz = "Europe/Berlin";
        holiday.allDay = 1;
        calendar.AddItem(home, holiday);
        fixture::CalendarRow hostile;
        hostile.summary = "=HYPERLINK(\"https://evil.example/\",\"x\")";
        hostile.location = "@SUM(A1)\xff\xfe broken \xED\xA0\x80 surrogate";
        hostile.description = "+1 and -1\tand a tab";
        hostile.url = "https://a.example/\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nSUMMARY:injected";
        hostile.startDate = kSecondHalfPast;
        hostile.endDate = kSecondHalfPast + 3600;
        hostile.startTz = "Europe/Berlin";
        calendar.AddItem(home, hostile);
        ASSERT_TRUE(calendar.Write(tmp_.Path("calendar.db")));
        backup.AddFileFromDisk("HomeDomain", "Library/Calendar/Calendar.sqlitedb",
                               tmp_.Path("calendar.db"));
        ASSERT_TRUE(backup.Write());
    }

    std::string Folder() const { return tmp_.Path("zones"); }

    nlohmann::json DumpJson(const std::string& kind, std::vector<std::string> more = {}) {
        std::vector<std::string> arguments = {"dump", Folder(), kind};
        arguments.insert(arguments.end(), more.begin(), more.end());
        EXPECT_TRUE(run_(arguments));
        EXPECT_EQ(run_.status, 0) << run_.err;
        return nlohmann::json::parse(run_.out, nullptr, false);
    }

    fixture::TempDir tmp_;
    CliRun run_;
};

}  // namespace

TEST_F(CliDates, InstantsCarryTheirOffsetAndAllDayItemsStayTheirDayInEveryZone) {
    for (const char* zone : kZones) {
        SCOPED_TRACE(zone);
        run_.tz = zone;
        const nlohmann::json calls = DumpJson("calls");
        ASSERT_EQ(calls.size(), 2u);
        std::vector<long long> instants;
        for (const auto& call : calls) instants.push_back(InstantOf(call["date"]));
        // Newest first; the two texts that read 02:30 in Berlin stay an hour apart.
        EXPECT_EQ(instants, (std::vector<long long>{kSecondHalfPast + kUnix2001,
                                                    kFirstHalfPast + kUnix2001}));
        if (std::string(zone) == "Europe/Berlin") {
            EXPECT_EQ(calls[0]["date"], "2024-10-27T02:30:00+01:00");
            EXPECT_EQ(calls[1]["date"], "2024-10-27T02:30:00+02:00");
        }
        EXPECT_FALSE(calls[0].contains("date_iso"));

        const nlohmann::json events = DumpJson("calendar");
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0]["start_date"], "2024-11-29");
        EXPECT_EQ(events[0]["end_date"], "2024-12-06");
        EXPECT_EQ(InstantOf(events[1]["start_date"]), kSecondHalfPast + kUnix2001);

        // CSV gives the same texts.
        ASSERT_TRUE(run_({"dump", Folder(), "calls", "--format", "csv", "--csv-raw"}));
        std::vector<StrictCsvReader::Row> rows;
        std::string error;
        ASSERT_TRUE(StrictCsvReader::Read(run_.out, &rows, &error)) << error;
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0][2], "date");
        EXPECT_EQ(rows[1][2], calls[0]["date"].get<std::string>());
    }
    // --utc and --tz choose the zone whatever TZ says.
    run_.tz = "Asia/Kolkata";
    EXPECT_EQ(DumpJson("calls", {"--utc"})[0]["date"], "2024-10-27T01:30:00Z");
    EXPECT_EQ(DumpJson("calls", {"--tz", "Europe/Berlin"})[1]["date"], "2024-10-27T02:30:00+02:00");
    ASSERT_TRUE(run_({"dump", Folder(), "calls", "--tz", "Mars/Olympus"}));
    EXPECT_EQ(run_.status, 1);
    EXPECT_NE(run_.err.find("Mars/Olympus"), std::string::npos);
}

TEST_F(CliDates, HostileTextsComeOutHarmlessAndReadBackAsOneRecord) {
    // CSV: formula cells are guarded, every byte decodes.
    ASSERT_TRUE(run_({"dump", Folder(), "calendar", "--format", "csv"}));
    ASSERT_EQ(run_.status, 0) << run_.err;
    EXPECT_TRUE(Utf8Text::IsValid(run_.out));
    std::vector<StrictCsvReader::Row> rows;
    std::string error;
    ASSERT_TRUE(StrictCsvReader::Read(run_.out, &rows, &error)) << error;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2][0], "'=HYPERLINK(\"https://evil.example/\",\"x\")");
    EXPECT_EQ(
        rows[2][2],
        "'@SUM(A1)\xEF\xBF\xBD\xEF\xBF\xBD broken \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD surrogate");
    EXPECT_EQ(rows[2][3], "'+1 and -1\tand a tab");
    ASSERT_TRUE(run_({"dump", Folder(), "calendar", "--format", "csv", "--csv-raw"}));
    ASSERT_TRUE(StrictCsvReader::Read(run_.out, &rows, &error)) << error;
    EXPECT_EQ(rows[2][0], "=HYPERLINK(\"https://evil.example/\",\"x\")");

    // JSON: the same repaired texts.
    const nlohmann::json events = DumpJson("calendar");
    EXPECT_EQ(events[1]["location"], rows[2][2]);

    // iCalendar: two events and no more; the URL that is no URI is text of one property.
    ASSERT_TRUE(run_({"dump", Folder(), "calendar", "--format", "ics"}));
    ASSERT_EQ(run_.status, 0) << run_.err;
    EXPECT_TRUE(Utf8Text::IsValid(run_.out));
    EXPECT_EQ(run_.err, "");
    icalcomponent* calendar = icalparser_parse_string(run_.out.c_str());
    ASSERT_NE(calendar, nullptr);
    int count = 0;
    for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
         event != nullptr;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        ++count;
        EXPECT_EQ(icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT), nullptr);
        EXPECT_EQ(icalcomponent_get_first_property(event, ICAL_URL_PROPERTY), nullptr);
    }
    EXPECT_EQ(count, 2);
    EXPECT_EQ(run_.out.find("SUMMARY:injected"), std::string::npos);
    icalcomponent_free(calendar);
}
