/*
 * One message conversation as the messages extractor gathers it: the other party, the
 * name found for it and the messages in date order (a conversation may hold thousands).
 */
#ifndef QUARN_CHAT_H
#define QUARN_CHAT_H

#include <cstdint>
#include <string>
#include <vector>

#include "base/vq_base.h"

class Chat : public VqBase {
  public:
    struct Message {
        std::string country;
        std::string service;
        std::string text;
        std::string date;       // local "YYYY-MM-DD HH:MM:SS"
        long long instant = 0;  // the same date in seconds since 1970
        int32_t type = 0;       // 1: sent by the device's owner, 0: received
    };

    std::string id;       // chat identifier, or the conversation's row id as decimal text
    std::string phone;    // the other party's address without "-" and white space
    std::string another;  // the other party's name from the address book, or empty
    std::vector<Message> messages;
};

#endif
