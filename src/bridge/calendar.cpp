#include "bridge/calendar.h"

Calendar::~Calendar() = default;
