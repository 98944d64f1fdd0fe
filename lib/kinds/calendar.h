/*
 * Calendar events and reminders extractor: Calendar.sqlitedb in its newer (CalendarItem)
 * and older (Event) schema, and the reminders of the Reminders app's own stores. Keeping
 * style: the first request of either list that finds items reads the databases; both
 * lists are then served from the same items.
 */
#ifndef QUARN_CALENDAR_H
#define QUARN_CALENDAR_H

#include <memory>
#include <string>
#include <vector>

#include "kinds/calendar_item.h"
#include "kinds/kind.h"

class Calendar : public Kind {
  public:
    Calendar();
    ~Calendar() override;

    // flag 1: events (CT_CALENDAR), 0: reminders and birthdays (CT_REMINDER). Returns a new
    // array that the caller frees, or null while no item was read.
    plist_t FindContent(void* device, int flag) override;
    bool StreamContent(void* device, int flag, const ItemSink& sink) override;

    // The events (flag 1) or reminders (0) the recovery engine finds in the free space and
    // -wal page images of Calendar.sqlitedb.
    plist_t FindDeletedContent(void* device, int flag) override;

    // Appends the items of the database; one that cannot be opened or that neither query
    // reads adds nothing.
    void AddCalendarList(const DatabasePath& database);

    // Null when no item is kept; otherwise one dictionary per item of that type.
    plist_t ConvertToPlist(int flag) const;

    // Row callback of both queries; context is the item list. Always returns 0.
    // What the row callback fills: the list, and the name of the store it reads.
    struct Reading {
        std::vector<std::unique_ptr<CalendarItem>>* items;
        std::string store;
    };
    static int CalendarDbCallback(void* context, int count, char** values, char** names);

  private:
    // Reads the databases while no item is kept.
    void ReadOnce(void* device);
    // The dictionary of the item at position when it is of type flag, else null.
    plist_t DictOfType(size_t position, int flag) const;
    static plist_t ItemDict(const CalendarItem& item);

    std::vector<std::unique_ptr<CalendarItem>> items_;
};

#endif
