/*
 * The deleted messages of a backup's message databases, as conversations in the shape of
 * the live list, each holding only its deleted messages:
 *  - those the phone keeps in Recently Deleted for about 30 days (iOS 16 and later:
 *    chat_recoverable_message_join names them, with their chat and deletion date; a
 *    message whose text the phone took out of the row keeps it in
 *    recoverable_message_part), marked "recently-deleted" with "deleted_date";
 *  - message rows the recovery engine finds in free space or older log pages, placed in
 *    their conversation through the join and chat rows (live or recovered), else under
 *    their handle, else under "unknown", marked "free-space" or "wal".
 * Every message and every conversation carries "deleted_from". Reads the databases
 * afresh and nothing an extractor keeps.
 */
#ifndef QUARN_DELETED_MESSAGES_H
#define QUARN_DELETED_MESSAGES_H

#include "service/service.h"

class Contact;

class DeletedMessages {
  public:
    // A new array (owned by the caller), empty when nothing deleted was found. contact
    // (may be null) names the conversations.
    static plist_t Find(const BackupDevice* device, Contact* contact);
};

#endif
