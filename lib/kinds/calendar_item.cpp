#include "calendar_item.h"

CalendarItem::~CalendarItem() = default;
