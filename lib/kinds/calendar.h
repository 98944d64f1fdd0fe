/*
 * Calendar events and reminders extractor: Calendar.sqlitedb in both schemas.
 */
#ifndef QUARN_CALENDAR_H
#define QUARN_CALENDAR_H

#include "kind.h"

class Calendar : public Kind {
public:
    Calendar();
    ~Calendar() override;

    plist_t FindContent(void* device, int flag) override;
};

#endif
