/*
 * What ties the messages of a newer database to each other and to their files, read once
 * the conversations hold their messages: tapbacks (associated_message_type 2000 to 2006,
 * and 3000 to 3006 taking one back) leave the conversations and go onto the message their
 * associated_message_guid names; edits and retractions from date_edited, date_retracted
 * and message_summary_info; the message a reply answers (thread_originator_guid); and the
 * attachments of each message. Columns a database lacks are read as absent. One scan of
 * the messages finds every such row, and one walk over the conversations finds the places
 * of the messages they name, so a database of a hundred thousand messages costs little.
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
#include <vector>

#include "kinds/sms.h"

class SmsAttachment;

class MessageLinks {
  public:
    // attachments (may be null): the device's attachment list, resolved, of which the rows
    // of the database-th message database belong to this one.
    MessageLinks(sqlite3* db, Sms::ChatMap* map, const SmsAttachment* attachments, size_t database);

    void Read();

  private:
    struct Reaction {
        int64_t target = 0;
        bool removes = false;  // a 3000 type: takes the sender's earlier one back
        Chat::Reaction reaction;
    };
    struct Reply {
        int64_t message = 0;
        int64_t answered = 0;
    };
    struct Edit {
        int64_t message = 0;
        bool edited = false;
        bool unsent = false;
        std::vector<Chat::Edit> history;
    };

    void ReadRows();
    void ReadAttachments();
    // Takes the tapback rows out of the conversations and notes where the messages that
    // the other rows name now stand.
    void Place();
    Chat::Message* Find(int64_t rowId, Chat** chat = nullptr, size_t* index = nullptr);
    void Apply(const Reaction& reaction);
    // "m.column", or "NULL" when message has no such column.
    std::string Column(const char* column) const;

    sqlite3* db_;
    Sms::ChatMap* map_;
    const SmsAttachment* attachments_;
    size_t database_;
    std::unordered_set<int64_t> reactionRows_;
    std::vector<Reaction> reactions_;  // in date order
    std::vector<Reply> replies_;
    std::vector<Edit> edits_;
    std::unordered_map<int64_t, std::vector<size_t>> files_;  // message row id: positions
    std::unordered_set<int64_t> wanted_;
    std::unordered_map<int64_t, std::pair<Chat*, size_t>> places_;
};

#endif
