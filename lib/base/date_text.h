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

char* GetCurrentDate();

char* ConvertSecondsToTime(unsigned s);

#endif
