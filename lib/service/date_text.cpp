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

char* Format(long long unixSeconds, bool local) {
    if (unixSeconds < kFirstInstant) unixSeconds = kFirstInstant;
    if (unixSeconds > kLastInstant) unixSeconds = kLastInstant;
    time_t instant = static_cast<time_t>(unixSeconds);
    struct tm parts = {};
    if (!local || localtime_r(&instant, &parts) == nullptr) gmtime_r(&instant, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d %.2d:%.2d:%.2d", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return strdup(text);
}

char* FormatLocal(long long unixSeconds) {
    return Format(unixSeconds, true);
}

long long Since2001(long t) {
    long long seconds = t < 0 ? 0 : static_cast<long long>(t);
    if (seconds > kLastInstant - kUnix2001) seconds = kLastInstant - kUnix2001;
    return kUnix2001 + seconds;
}

}  // namespace

char* Convert2001GMTtoDate(long t) {
    return FormatLocal(Since2001(t));
}

char* Convert2001FloatingDate(long t) {
    return Format(Since2001(t), false);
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
