/*
 * One item of the device calendar: an event, or an entry of a reminder or birthday
 * calendar. Texts are UTF-8 as stored, dates already converted to local date-time text.
 */
#ifndef QUARN_CALENDAR_ITEM_H
#define QUARN_CALENDAR_ITEM_H

#include <cstdint>
#include <string>

#include "base/vq_base.h"

class CalendarItem : public VqBase {
  public:
    ~CalendarItem() override;

    std::string title;
    int32_t type = 1;  // 0: reminder or birthday calendar, 1: any other
    std::string location;
    std::string description;
    std::string url;
    std::string start_date;
    std::string end_date;
    // The same dates in ISO 8601: an instant in UTC ("...Z"), the wall-clock time of a
    // floating item (no zone), or the date of an all-day item; "" when there is none.
    std::string start_iso;
    std::string end_iso;
    std::string area;     // start time zone name
    std::string item_id;  // "<store's backup file>:<row>", the same on every reading
    std::string all_day;  // "YES" or "NO"
    std::string status;   // "Completed" or "Uncompleted"
};

#endif
