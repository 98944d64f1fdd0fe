/*
 * Where each message attachment came from, read from the conversations: the conversation
 * it was sent in, as a folder name of its own, and the time its message was sent. A
 * folder name is the conversation's title made safe (no "/", no control characters, no
 * leading "."), and unique: a second conversation of the same title gets "<name> (2)".
 * An attachment held by several messages takes the first.
 */
#ifndef KELVANE_ATTACHMENT_ORIGINS_H
#define KELVANE_ATTACHMENT_ORIGINS_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "bridge/record_list.h"

class AttachmentOrigins {
  public:
    struct Origin {
        std::string folder;  // the conversation's folder name
        int64_t sent = 0;    // seconds since 1970; 0 when the message has no date
    };

    AttachmentOrigins() = default;
    // conversations: Sms records (not owned; read here only); null gives no origins.
    explicit AttachmentOrigins(const RecordList* conversations);

    // The origin of an attachment by its device path, else by its file in the backup;
    // null when no message holds it.
    const Origin* Find(const std::string& devicePath, const std::string& storedPath) const;

  private:
    void Add(const std::string& key, size_t origin);

    std::vector<Origin> origins_;
    std::unordered_map<std::string, size_t> byPath_;
};

#endif
