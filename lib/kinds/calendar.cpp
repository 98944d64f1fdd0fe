#include "calendar.h"

Calendar::Calendar() = default;
Calendar::~Calendar() = default;

plist_t Calendar::FindContent(void*, int) { return nullptr; }
