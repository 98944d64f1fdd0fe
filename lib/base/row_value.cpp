#include "base/row_value.h"

#include <climits>
#include <cstdlib>

std::string GetEmptyStringIsNull(const char* text) {
    return text != nullptr ? text : "";
}

// strtol reads exactly what atoi reads, but clamps instead of overflowing.
int GetZeroIntIsNull(const char* text) {
    if (text == nullptr) return 0;
    long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

long GetZeroLongIsNull(const char* text) {
    return text != nullptr ? std::strtol(text, nullptr, 10) : 0;
}
