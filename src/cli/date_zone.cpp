#include "cli/date_zone.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// Parses "YYYY-MM-DDThh:mm:ssZ" into seconds since 1970; false for any other text.
bool ParseInstant(const std::string& text, time_t* instant) {
    if (text.size() != 20 || text[10] != 'T' || text[19] != 'Z') return false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char end = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &year, &month, &day, &hour, &minute,
                    &second, &end) != 7 ||
        end != 'Z')
        return false;
    struct tm parts = {};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    *instant = timegm(&parts);
    return true;
}

std::string ZoneFolder() {
    const char* folder = std::getenv("TZDIR");
    return folder != nullptr && folder[0] != '\0' ? folder : "/usr/share/zoneinfo";
}

// A name of the time-zone database: its file exists, and the name cannot leave the folder.
bool IsZoneName(const std::string& zone) {
    if (zone.empty() || zone[0] == '/' || zone.find("..") != std::string::npos) return false;
    struct stat info;
    return stat((ZoneFolder() + "/" + zone).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

DateZone::DateZone(bool utc, std::string zone) : utc_(utc), zone_(std::move(zone)) {}

bool DateZone::Apply() const {
    if (zone_.empty()) return true;
    if (!IsZoneName(zone_)) return false;
    setenv("TZ", zone_.c_str(), 1);
    tzset();
    return true;
}

std::string DateZone::Text(const std::string& iso) const {
    time_t instant = 0;
    if (utc_ || !ParseInstant(iso, &instant)) return iso;
    struct tm local = {};
    if (localtime_r(&instant, &local) == nullptr || local.tm_gmtoff % 60 != 0) return iso;
    char text[64];
    const long offset = local.tm_gmtoff;
    // A zone's offset is under a day; the clamp tells the formatter so.
    const long minutes = std::min((offset < 0 ? -offset : offset) / 60, 24L * 60 - 1);
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return text;
}
