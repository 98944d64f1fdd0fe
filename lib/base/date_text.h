/*
 * Display texts for device timestamps and durations. Dates come out in local time (the
 * process's TZ rules, daylight saving included) as "YYYY-MM-DD hh:mm:ss"; durations as
 * "hh:mm:ss" with hours not wrapped at 24. Every result is a new malloc'd text that the
 * caller frees with free; null only when memory runs out. Reentrant.
 */
#ifndef QUARN_DATE_TEXT_H
#define QUARN_DATE_TEXT_H

// t: seconds since 2001-01-01 00:00:00 UTC; a negative t counts as 0.
char* Convert2001GMTtoDate(long t);

// t: seconds since 2001-01-01 00:00:00 UTC of a floating time (an all-day date or a time
// bound to no zone): the stored wall-clock time, the same in every time zone.
char* Convert2001FloatingDate(long t);

// t: seconds since 1970-01-01 00:00:00 UTC.
char* Convert1900GMTDate(long t);

// The same instants in ISO 8601 for scripts, independent of the process's zone: an instant
// in UTC, "YYYY-MM-DDThh:mm:ssZ"; the wall-clock time of a floating time,
// "YYYY-MM-DDThh:mm:ss" with no zone; the date of an all-day item, "YYYY-MM-DD".
char* Iso2001Instant(long t);
char* Iso2001WallClock(long t);
char* Iso2001Date(long t);
char* Iso1970Instant(long long t);

// t seconds since 2001 as seconds since 1970, clamped as the texts are.
long long UnixSecondsOf2001(long t);

char* GetCurrentDate();

char* ConvertSecondsToTime(unsigned s);

#endif
