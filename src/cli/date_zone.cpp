#include "cli/date_zone.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace {

// The number written by the count digits at text + at; false when one is no digit.
bool Digits(const std::string& text, size_t at, size_t count, int* value) {
    *value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        *value = *value * 10 + (text[i] - '0');
    }
    return true;
}

// Parses "YYYY-MM-DDThh:mm:ssZ", the form the library writes its instants in, into seconds
// since 1970; false for any other text. Read digit by digit: every date of a list comes
// through here, and the general scanner showed in the profile of every list.
bool ParseInstant(const std::string& text, time_t* instant) {
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z')
        return false;
    struct tm parts = {};
    int year = 0, month = 0;
    if (!Digits(text, 0, 4, &year) || !Digits(text, 5, 2, &month) ||
        !Digits(text, 8, 2, &parts.tm_mday) || !Digits(text, 11, 2, &parts.tm_hour) ||
        !Digits(text, 14, 2, &parts.tm_min) || !Digits(text, 17, 2, &parts.tm_sec))
        return false;
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    *instant = timegm(&parts);
    return true;
}

// Appends value (not negative) with at least width digits, zeros in front, as "%0*ld".
void AppendDigits(std::string& text, long value, size_t width) {
    char digits[24];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (size_t pad = count; pad < width; ++pad) text.push_back('0');
    while (count > 0) text.push_back(digits[--count]);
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
    const long offset = local.tm_gmtoff;
    // A zone's offset is under a day.
    const long minutes = std::min((offset < 0 ? -offset : offset) / 60, 24L * 60 - 1);
    // The year of a parsed instant has four digits, and every field is not negative.
    std::string text;
    text.reserve(25);
    AppendDigits(text, local.tm_year + 1900, 4);
    text.push_back('-');
    AppendDigits(text, local.tm_mon + 1, 2);
    text.push_back('-');
    AppendDigits(text, local.tm_mday, 2);
    text.push_back('T');
    AppendDigits(text, local.tm_hour, 2);
    text.push_back(':');
    AppendDigits(text, local.tm_min, 2);
    text.push_back(':');
    AppendDigits(text, local.tm_sec, 2);
    text.push_back(offset < 0 ? '-' : '+');
    AppendDigits(text, minutes / 60, 2);
    text.push_back(':');
    AppendDigits(text, minutes % 60, 2);
    return text;
}
