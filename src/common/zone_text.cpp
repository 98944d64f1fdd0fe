/*
 * Offsets come from the C library's own zone (localtime_r), so they are those the display
 * texts were made with.
 */
#include "common/zone_text.h"

#include <unistd.h>
#include <wx/intl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "common/string_util.h"

namespace {

const char kZoneFolder[] = "zoneinfo/";

// The zone a TZ value names: "Europe/Berlin", ":Europe/Berlin" or a path into the zone
// folder; empty for none or a rule ("CET-1CEST").
std::string FromTz(const char* tz) {
    if (tz == nullptr) return std::string();
    std::string name = tz[0] == ':' ? tz + 1 : tz;
    const size_t folder = name.rfind(kZoneFolder);
    if (folder != std::string::npos) name.erase(0, folder + sizeof kZoneFolder - 1);
    const bool rule = name.find_first_of("0123456789,") != std::string::npos &&
                      name.find('/') == std::string::npos;
    return rule ? std::string() : name;
}

std::string FromLocaltimeLink() {
    char target[512];
    const ssize_t length = readlink("/etc/localtime", target, sizeof target - 1);
    if (length <= 0) return std::string();
    const std::string path(target, static_cast<size_t>(length));
    const size_t folder = path.rfind(kZoneFolder);
    return folder != std::string::npos ? path.substr(folder + sizeof kZoneFolder - 1)
                                       : std::string();
}

std::string FromTimezoneFile() {
    std::ifstream in("/etc/timezone");
    std::string name;
    std::getline(in, name);
    return name;
}

// Midday of the 15th of a month of this year.
time_t InMonth(int month) {
    const time_t now = std::time(nullptr);
    struct tm day = {};
    localtime_r(&now, &day);
    day.tm_mon = month;
    day.tm_mday = 15;
    day.tm_hour = 12;
    day.tm_min = day.tm_sec = 0;
    day.tm_isdst = -1;
    return mktime(&day);
}

bool IsDaylightSaving(time_t at) {
    struct tm local = {};
    localtime_r(&at, &local);
    return local.tm_isdst > 0;
}

}  // namespace

std::string ZoneText::Name() {
    tzset();
    std::string name = FromTz(std::getenv("TZ"));
    if (name.empty() && std::getenv("TZ") == nullptr) name = FromLocaltimeLink();
    if (name.empty() && std::getenv("TZ") == nullptr) name = FromTimezoneFile();
    return name.empty() ? std::string(tzname[0]) : name;
}

std::string ZoneText::Offset(time_t at) {
    struct tm local = {};
    localtime_r(&at, &local);
    // No zone is a day away from UTC.
    const int minutes = static_cast<int>(local.tm_gmtoff / 60 % (24 * 60));
    const int whole = minutes < 0 ? -minutes : minutes;
    char text[16];
    std::snprintf(text, sizeof text, "%c%02d:%02d", minutes < 0 ? '-' : '+', whole / 60,
                  whole % 60);
    return text;
}

wxString ZoneText::Said() {
    const wxString name = StringUtil::FromUtf8(Name());
    const time_t january = InMonth(0);
    const time_t july = InMonth(6);
    const bool daylight = IsDaylightSaving(january) != IsDaylightSaving(july);
    const time_t standard = IsDaylightSaving(january) ? july : january;
    const wxString offset = "UTC" + StringUtil::FromUtf8(Offset(standard));
    if (!daylight) {
        // TRANSLATORS: where times are shown: the zone's name and its offset from UTC
        return wxString::Format(_("Times in %s (%s)"), name, offset);
    }
    const time_t summer = standard == january ? july : january;
    // TRANSLATORS: where times are shown: the zone's name, its standard and its daylight
    // saving time offsets from UTC
    return wxString::Format(_("Times in %s (%s, daylight saving time %s)"), name, offset,
                            "UTC" + StringUtil::FromUtf8(Offset(summer)));
}
