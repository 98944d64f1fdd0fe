/*
 * What ties the messages of a newer database to each other and to their files, read once
 * the conversations hold their messages: tapbacks (associated_message_type 2000 to 2006,
 * and 3000 to 3006 taking one back) leave the conversations and go onto the message their
 * associated_message_guid names; edits and retractions from date_edited, date_retracted
 * and message_summary_info; the message a reply answers (thread_originator_guid); and the
 * attachments of each message. Columns a database lacks are read as absent.
 */
#ifndef QUARN_MESSAGE_LINKS_H
#define QUARN_MESSAGE_LINKS_H

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "kinds/sms.h"

class SmsAttachment;

class MessageLinks {
  public:
    // attachments (may be null): the device's attachment list, resolved, of which the rows
    // of the database-th message database belong to this one.
    MessageLinks(sqlite3* db, Sms::ChatMap* map, const SmsAttachment* attachments,
                 size_t database);

    void Read();

  private:
    struct Pending {
        int64_t target = 0;
        int32_t kind = 0;  // 0 to 6; taken back when removes
        bool removes = false;
        Chat::Reaction reaction;
    };

    void ReadReactions();
    void RemoveReactionRows(const std::unordered_set<int64_t>& rows);
    void IndexMessages();
    void Apply(const Pending& pending);
    void ReadReplies();
    void ReadEdits();
    void ReadAttachments();
    Chat::Message* Find(int64_t rowId, Chat** chat = nullptr, size_t* index = nullptr);
    // "m.column", or "NULL" when message has no such column.
    std::string Column(const char* column) const;

    sqlite3* db_;
    Sms::ChatMap* map_;
    const SmsAttachment* attachments_;
    size_t database_;
    std::unordered_map<int64_t, std::pair<Chat*, size_t>> index_;  // row id to place
    bool indexed_ = false;
};

#endif
