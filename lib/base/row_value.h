/*
 * Column texts of SQLite rows turned into values, null-tolerant: a null column reads as
 * the empty string or 0.
 */
#ifndef QUARN_ROW_VALUE_H
#define QUARN_ROW_VALUE_H

#include <string>

std::string GetEmptyStringIsNull(const char* text);

// Leading decimal integer as atoi reads it (blanks and a sign allowed, stops at the first
// non-digit); 0 for null. Out-of-range values clamp instead of overflowing.
int GetZeroIntIsNull(const char* text);

// The same with a long result (64 bits on the platforms we build for).
long GetZeroLongIsNull(const char* text);

#endif
