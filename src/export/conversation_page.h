/*
 * One conversation written out for reading away from the program: an HTML page of
 * bubbles as the conversation view shows them (sender names in groups, tapbacks, "Edited",
 * unsent messages, the message a reply answers, pictures inline and other files linked),
 * or plain text with one line per message. Pages are self-contained: the style is inline,
 * there is no script and nothing is fetched from elsewhere (a content policy forbids it),
 * and every text from the backup is escaped.
 */
#ifndef KELVANE_CONVERSATION_PAGE_H
#define KELVANE_CONVERSATION_PAGE_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "export/conversation_words.h"

class Message;
class Sms;

class ConversationPage {
  public:
    // Where a message's file went, relative to the page ("" when it was not copied), and
    // whether a browser shows it as a picture.
    struct FileLink {
        std::string href;
        bool picture = false;
    };
    // The link of file `file` of message `message` (indices into the conversation).
    using Links = std::function<FileLink(size_t message, size_t file)>;
    using Keep = std::function<bool(const Message&)>;

    // One line of the index page.
    struct IndexLine {
        std::string title;
        std::string href;  // the page, relative to the index
        size_t messages = 0;
        std::string first;
        std::string last;
    };

    ConversationPage() = delete;

    // The messages keep takes, as a page.
    static std::string Html(const Sms& chat, const ConversationWords& words, const Keep& keep,
                            const Links& links);
    // The same as text: "date, sender: text [file names]" a line, newlines inside a text
    // kept as its continuation lines.
    static std::string PlainText(const Sms& chat, const ConversationWords& words, const Keep& keep);
    static std::string Index(const std::vector<IndexLine>& lines, const ConversationWords& words);

    // The conversation's name: its party's or group's name, else its handle, else its id.
    static std::string Title(const Sms& chat);
    // text with & < > " ' as character references.
    static std::string Escape(const std::string& text);
    // A relative path with every byte outside the unreserved set and "/" percent-encoded.
    static std::string UrlPath(const std::string& relative);
    // The reaction's picture: an emoji for each kind, the one it names for emoji tapbacks.
    static std::string ReactionGlyph(const std::string& type, const std::string& emoji);
};

#endif
