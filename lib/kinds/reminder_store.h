/*
 * Reader of the Reminders app's own stores (Library/Reminders/Container_v1/Stores/
 * Data-*.sqlite), where devices keep their reminders once they no longer live in the
 * calendar database. Two generations: table ZREMCDREMINDER of later versions, and the
 * rows of the shared ZREMCDOBJECT table whose entity is REMCDReminder in the first one.
 * A store holds a few thousand reminders at most.
 */
#ifndef QUARN_REMINDER_STORE_H
#define QUARN_REMINDER_STORE_H

#include <memory>
#include <string>
#include <vector>

#include "kinds/calendar_item.h"
#include "manifest/database_path.h"

class ReminderStore {
  public:
    using ItemList = std::vector<std::unique_ptr<CalendarItem>>;

    // Appends one reminder item (type 0) per live reminder of the store; rows
    // marked for deletion are skipped. A store that cannot be opened or read adds nothing.
    static void AddReminderList(const DatabasePath& database, ItemList* items);

    // The name of a store's backup file (the part of an item's "item_id" before ":"): the
    // last component of its readable path, without a protected copy's "f-".
    static std::string StoreName(const std::string& path);
};

#endif
