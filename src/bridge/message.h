/*
 * One message of a conversation as the conversation view and the report show it: texts
 * ready for display (the date already formatted), the direction and what the device
 * showed around the text: who sent it in a group, its tapbacks, earlier texts, a
 * retraction, the message it answers and its files.
 */
#ifndef KELVANE_MESSAGE_H
#define KELVANE_MESSAGE_H

#include <wx/string.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/vq_base.h"

class Message : public VqBase {
  public:
    struct Reaction {
        wxString type;  // love, like, dislike, laugh, emphasize, question or emoji
        wxString emoji;
        wxString from;  // empty: the device's owner
        wxString fromName;
    };
    struct Edit {
        wxString text;
        wxString date;
    };
    struct File {
        wxString fileName;
        wxString path;  // the stored file inside the backup (or its private copy)
        wxString queryPath;
        uint64_t size = 0;
        bool picture = false;
    };

    ~Message() override;

    wxString country;
    wxString service;
    wxString text;
    wxString date;
    uint64_t type = 0;  // not 0: sent by the device's owner; 0: received (or unknown)
    wxString sender;    // received group messages
    wxString senderName;
    std::vector<Reaction> reactions;
    bool edited = false;
    std::vector<Edit> editHistory;  // oldest first
    bool unsent = false;
    int64_t replyTo = -1;  // index of the answered message in the conversation; -1: none
    std::vector<File> attachments;
    // A deleted message: where it was found, in the library's words ("recently-deleted",
    // "free-space", "wal"); empty for a live one.
    std::string deletedFrom;
};

#endif
