/*
 * Date and duration texts. Inputs are clamped to years 1 to 9999 so that every value,
 * however damaged the source row, converts and keeps the four-digit year; the longest
 * text is 19 characters.
 */
#include "date_text.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

const long long kUnix2001 = 978307200LL;         // 2001-01-01 00:00:00 UTC
const long long kFirstInstant = -62135596800LL;  // 0001-01-01 00:00:00 UTC
const long long kLastInstant = 253402300799LL;   // 9999-12-31 23:59:59 UTC

char* FormatLocal(long long unixSeconds) {
    if (unixSeconds < kFirstInstant) unixSeconds = kFirstInstant;
    if (unixSeconds > kLastInstant) unixSeconds = kLastInstant;
    time_t instant = static_cast<time_t>(unixSeconds);
    struct tm local = {};
    if (localtime_r(&instant, &local) == nullptr) gmtime_r(&instant, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return strdup(text);
}

}  // namespace

char* Convert2001GMTtoDate(long t) {
    long long seconds = t < 0 ? 0 : static_cast<long long>(t);
    if (seconds > kLastInstant - kUnix2001) seconds = kLastInstant - kUnix2001;
    return FormatLocal(kUnix2001 + seconds);
}

char* Convert1900GMTDate(long t) {
    return FormatLocal(t);
}

char* GetCurrentDate() {
    return FormatLocal(static_cast<long long>(std::time(nullptr)));
}

char* ConvertSecondsToTime(unsigned s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2u:%.2u:%.2u", s / 3600, (s % 3600) / 60, s % 60);
    return strdup(text);
}
