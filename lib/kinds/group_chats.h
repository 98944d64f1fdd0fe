/*
 * Group conversations of the newer schema: every chat whose identifier is no handle's
 * ("chat" followed by digits on a device) is read through chat_message_join, with its
 * members from chat_handle_join and, on each received message, the sender's address. Two
 * chats of one identifier are one conversation; a message joined to both is read once.
 */
#ifndef QUARN_GROUP_CHATS_H
#define QUARN_GROUP_CHATS_H

#include <sqlite3.h>

#include "kinds/sms.h"

class GroupChats {
  public:
    GroupChats() = delete;

    // Adds the group conversations of db to reading (texts through quarn_message_text when
    // withBody, which must then be registered on db) and notes their messages' row ids.
    // A database without the join tables adds nothing.
    static void Read(sqlite3* db, bool withBody, Sms::Reading* reading);

  private:
    // Whether db has a group chat.
    static bool ReadMembers(sqlite3* db, Sms::Reading* reading);
    static void ReadMessages(sqlite3* db, bool withBody, Sms::Reading* reading);
};

#endif
