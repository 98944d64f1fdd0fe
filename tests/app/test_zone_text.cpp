// The zone the window and the reports name for their times, under the zones the outputs
// are tested in: its name and its standard and daylight saving offsets.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>

#include "common/zone_text.h"

namespace {

// Sets TZ for the test's life, and the process's zone with it.
class ScopedTz {
  public:
    explicit ScopedTz(const char* zone) {
        const char* before = std::getenv("TZ");
        had_ = before != nullptr;
        saved_ = had_ ? before : "";
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTz() {
        if (had_) {
            setenv("TZ", saved_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

  private:
    bool had_ = false;
    std::string saved_;
};

TEST(ZoneText, NamesTheZoneAndItsOffsets) {
    const std::pair<const char*, const char*> cases[] = {
        {"Europe/Berlin", "Times in Europe/Berlin (UTC+01:00, daylight saving time UTC+02:00)"},
        {":America/Los_Angeles",
         "Times in America/Los_Angeles (UTC-08:00, daylight saving time UTC-07:00)"},
        {"Asia/Kolkata", "Times in Asia/Kolkata (UTC+05:30)"},
        {"/usr/share/zoneinfo/UTC", "Times in UTC (UTC+00:00)"},
        // Southern summer: standard time is the one of July.
        {"Australia/Sydney",
         "Times in Australia/Sydney (UTC+10:00, daylight saving time UTC+11:00)"},
    };
    for (const auto& [zone, said] : cases) {
        ScopedTz tz(zone);
        EXPECT_EQ(ZoneText::Said().utf8_string(), said) << zone;
    }
}

TEST(ZoneOffset, WritesSignHoursAndMinutes) {
    ScopedTz tz("America/St_Johns");
    EXPECT_EQ(ZoneText::Offset(1704067200), "-03:30");  // 2024-01-01 UTC
}

}  // namespace
