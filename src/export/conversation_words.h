/*
 * The interface texts of the conversation pages and plain-text files, in UTF-8, taken from
 * the catalogue on the GUI thread before an export starts (a language switch may replace
 * the catalogue while it runs).
 */
#ifndef KELVANE_CONVERSATION_WORDS_H
#define KELVANE_CONVERSATION_WORDS_H

#include <string>

#include "export/deleted_words.h"

struct ConversationWords {
    std::string conversations;  // the index page's title
    std::string conversation;   // its column titles
    std::string messages;
    std::string first;
    std::string last;
    std::string edited;
    std::string unsent;
    std::string me;        // the sender of the device owner's messages
    DeletedWords deleted;  // the mark of a deleted message
    std::string zone;      // the zone the pages' times are in (ZoneText::Said)

    // Every text from the current catalogue.
    static ConversationWords Translated();
    bool empty() const { return edited.empty(); }
};

#endif
