/*
 * Date and duration texts. Inputs are clamped to years 1 to 9999 so that every value,
 * however damaged the source row, converts and keeps the four-digit year; the longest
 * text is 20 characters.
 */
#include "base/date_text.h"

#include <cstring>
#include <ctime>

namespace {

const long long kUnix2001 = 978307200LL;         // 2001-01-01 00:00:00 UTC
const long long kFirstInstant = -62135596800LL;  // 0001-01-01 00:00:00 UTC
const long long kLastInstant = 253402300799LL;   // 9999-12-31 23:59:59 UTC

// Writes value with at least width digits (leading zeros) at out; returns the end. Lists
// format a date or two a row, and the general formatter was a fifth of a call list.
char* PutDigits(char* out, unsigned value, int width) {
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int pad = count; pad < width; ++pad) *out++ = '0';
    while (count > 0) *out++ = digits[--count];
    return out;
}

// How a text gives its instant: the display text in local time, or one of the ISO 8601
// forms, which never depend on the process's zone.
enum class Style { kLocal, kWallClock, kIsoUtc, kIsoWallClock, kIsoDate };

char* Format(long long unixSeconds, Style style) {
    if (unixSeconds < kFirstInstant) unixSeconds = kFirstInstant;
    if (unixSeconds > kLastInstant) unixSeconds = kLastInstant;
    time_t instant = static_cast<time_t>(unixSeconds);
    struct tm parts = {};
    if (style != Style::kLocal || localtime_r(&instant, &parts) == nullptr)
        gmtime_r(&instant, &parts);
    // The clamp keeps every field non-negative and the year at four digits.
    char text[32];
    char* end = PutDigits(text, static_cast<unsigned>(parts.tm_year + 1900), 4);
    *end++ = '-';
    end = PutDigits(end, static_cast<unsigned>(parts.tm_mon + 1), 2);
    *end++ = '-';
    end = PutDigits(end, static_cast<unsigned>(parts.tm_mday), 2);
    if (style == Style::kIsoDate) return strndup(text, static_cast<size_t>(end - text));
    const bool iso = style == Style::kIsoUtc || style == Style::kIsoWallClock;
    *end++ = iso ? 'T' : ' ';
    end = PutDigits(end, static_cast<unsigned>(parts.tm_hour), 2);
    *end++ = ':';
    end = PutDigits(end, static_cast<unsigned>(parts.tm_min), 2);
    *end++ = ':';
    end = PutDigits(end, static_cast<unsigned>(parts.tm_sec), 2);
    if (style == Style::kIsoUtc) *end++ = 'Z';
    return strndup(text, static_cast<size_t>(end - text));
}

char* FormatLocal(long long unixSeconds) {
    return Format(unixSeconds, Style::kLocal);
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
    return Format(Since2001(t), Style::kWallClock);
}

char* Iso2001Instant(long t) {
    return Format(Since2001(t), Style::kIsoUtc);
}

char* Iso2001WallClock(long t) {
    return Format(Since2001(t), Style::kIsoWallClock);
}

char* Iso2001Date(long t) {
    return Format(Since2001(t), Style::kIsoDate);
}

long long UnixSecondsOf2001(long t) {
    return Since2001(t);
}

char* Iso1970Instant(long long t) {
    return Format(t, Style::kIsoUtc);
}

char* Convert1900GMTDate(long t) {
    return FormatLocal(t);
}

char* GetCurrentDate() {
    return FormatLocal(static_cast<long long>(std::time(nullptr)));
}

char* ConvertSecondsToTime(unsigned s) {
    char text[32];
    char* end = PutDigits(text, s / 3600, 2);
    *end++ = ':';
    end = PutDigits(end, (s % 3600) / 60, 2);
    *end++ = ':';
    end = PutDigits(end, s % 60, 2);
    return strndup(text, static_cast<size_t>(end - text));
}
