/*
 * One message conversation as the messages extractor gathers it: the other party (or, for
 * a group, its members), the name found for it and the messages in date order (a
 * conversation may hold thousands), each with what the device showed around its text:
 * reactions, earlier texts, a retraction, the message it answers and its attachments.
 */
#ifndef QUARN_CHAT_H
#define QUARN_CHAT_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/vq_base.h"

class Chat : public VqBase {
  public:
    // A tapback on a message.
    struct Reaction {
        int32_t kind = 0;   // 0 love, 1 like, 2 dislike, 3 laugh, 4 emphasize, 5 question, 6 emoji
        std::string emoji;  // the emoji of kind 6
        std::string from;   // the reacting party's address; empty for the device's owner
        std::string fromName;
    };

    // An earlier text of an edited message.
    struct Edit {
        std::string text;
        std::string date;
    };

    struct Member {
        std::string phone;
        std::string name;
    };

    // What few messages have beyond their text; kept apart so that a conversation of
    // plain messages costs what it did.
    struct Links {
        std::string sender;  // received group messages: the sender's address
        std::string senderName;
        std::vector<Reaction> reactions;
        bool edited = false;
        std::vector<Edit> editHistory;  // oldest first
        bool unsent = false;
        int64_t replyTo = -1;             // index in the conversation of the message answered
        std::vector<size_t> attachments;  // positions in the attachments list
    };

    struct Message {
        std::string country;
        std::string service;
        std::string text;
        std::string date;   // local "YYYY-MM-DD HH:MM:SS"
        int32_t type = 0;   // 1: sent by the device's owner, 0: received
        int64_t rowId = 0;  // the message's row in its database; 0 where the schema has none
        std::unique_ptr<Links> links;  // null while the message has none

        Links& Linked() {
            if (!links) links = std::make_unique<Links>();
            return *links;
        }
    };

    std::string id;       // chat identifier, or the conversation's row id as decimal text
    std::string phone;    // the other party's address without "-" and white space
    std::string another;  // the other party's name, or a group's name
    bool group = false;
    std::vector<Member> members;  // groups only, in the order the database lists them
    std::vector<Message> messages;
};

#endif
