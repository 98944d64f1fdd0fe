#include "kinds/calendar_item.h"

CalendarItem::~CalendarItem() = default;
