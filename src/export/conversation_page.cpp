#include "export/conversation_page.h"

#include <cstdio>

#include "bridge/message.h"
#include "bridge/sms.h"
#include "common/string_util.h"

namespace {

// Dark text on light bubbles, received on the left, sent on the right, as in the view.
const char kStyle[] =
    "body{font-family:sans-serif;background:#fff;color:#1c1e24;margin:0 auto;max-width:46em;"
    "padding:1em}h1{font-size:1.3em}p.members{color:#707580}"
    ".message{display:flex;flex-direction:column;margin:.6em 0}"
    ".sent{align-items:flex-end}.received{align-items:flex-start}"
    ".sender{font-size:.8em;color:#707580;margin:0 .8em .2em}"
    ".bubble{position:relative;max-width:70%;padding:.5em .8em;border-radius:1.1em;"
    "white-space:pre-wrap;overflow-wrap:anywhere}"
    ".sent .bubble{background:#1f8ef1;color:#fff}.received .bubble{background:#e9e9eb}"
    ".unsent .bubble{background:none;border:1px dashed #b0b4bc;color:#707580;font-style:italic}"
    ".reply{display:block;font-size:.85em;opacity:.75;border-left:3px solid currentColor;"
    "padding-left:.5em;margin-bottom:.3em;color:inherit;text-decoration:none}"
    ".bubble img{display:block;max-width:100%;max-height:24em;border-radius:.6em;"
    "margin:.3em 0}"
    ".file{display:block;margin:.3em 0;color:inherit}"
    ".reactions{position:absolute;top:-.9em;right:-.6em;background:#fff;border-radius:1em;"
    "box-shadow:0 0 0 1px #d0d3d9;padding:0 .3em;font-size:.85em}"
    ".sent .reactions{right:auto;left:-.6em}.reacted{margin-top:1.3em}"
    ".meta{font-size:.75em;color:#707580;margin:.2em .8em}"
    ".deleted .bubble{outline:2px dashed #b22e26;outline-offset:2px}"
    ".meta .deleted-mark{color:#b22e26;font-weight:600}"
    "table{border-collapse:collapse}td,th{padding:.3em .8em;border-bottom:1px solid #e0e2e6;"
    "text-align:left}";

// Nothing from elsewhere and no script; pictures and films only from the files beside.
const char kPolicy[] =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src "
    "'self' file: data:; media-src 'self' file:; style-src 'unsafe-inline'\">";

// Characters of a reply's quote.
const size_t kQuoteLength = 80;

std::string Utf8(const wxString& text) {
    return StringUtil::ToUtf8(text);
}

std::string Head(const std::string& title) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">" + std::string(kPolicy) +
           "<title>" + ConversationPage::Escape(title) + "</title><style>" + kStyle +
           "</style></head>\n<body>\n<h1>" + ConversationPage::Escape(title) + "</h1>\n";
}

// Who wrote a message: the owner, a group's member, or the other party of a conversation.
std::string SenderOf(const Sms& chat, const Message& message, const ConversationWords& words) {
    if (message.type != 0) return words.me;
    if (!message.senderName.empty()) return Utf8(message.senderName);
    if (!message.sender.empty() || chat.group) return Utf8(message.sender);
    return ConversationPage::Title(chat);
}

// The first line of what a message says, cut to a quote's length.
std::string Quote(const Message& message, const ConversationWords& words) {
    if (message.unsent) return words.unsent;
    wxString text = message.text.BeforeFirst('\n');
    if (text.empty() && !message.attachments.empty()) text = message.attachments[0].fileName;
    if (text.length() > kQuoteLength) text = text.Left(kQuoteLength) + wxString::FromUTF8("…");
    return Utf8(text);
}

std::string Reactions(const Message& message) {
    if (message.reactions.empty()) return "";
    std::string out = "<div class=\"reactions\">";
    for (const Message::Reaction& reaction : message.reactions) {
        const std::string from =
            Utf8(reaction.fromName.empty() ? reaction.from : reaction.fromName);
        out += "<span class=\"reaction " + ConversationPage::Escape(Utf8(reaction.type)) +
               "\" title=\"" + ConversationPage::Escape(from) + "\">" +
               ConversationPage::Escape(
                   ConversationPage::ReactionGlyph(Utf8(reaction.type), Utf8(reaction.emoji))) +
               "</span>";
    }
    return out + "</div>";
}

std::string Files(const Message& message, size_t index, const ConversationPage::Links& links) {
    std::string out;
    for (size_t f = 0; f < message.attachments.size(); ++f) {
        const ConversationPage::FileLink link =
            links ? links(index, f) : ConversationPage::FileLink();
        const std::string name = ConversationPage::Escape(Utf8(message.attachments[f].fileName));
        if (link.href.empty()) {
            out += "<span class=\"file missing\">" + name + "</span>";
        } else if (link.picture) {
            out += "<a href=\"" + ConversationPage::Escape(link.href) + "\"><img src=\"" +
                   ConversationPage::Escape(link.href) + "\" alt=\"" + name + "\"></a>";
        } else {
            out += "<a class=\"file\" href=\"" + ConversationPage::Escape(link.href) + "\">" +
                   name + "</a>";
        }
    }
    return out;
}

// The line that names the zone of the page's times; none when the words have no zone.
std::string ZoneLine(const ConversationWords& words) {
    if (words.zone.empty()) return std::string();
    return "<p class=\"members zone\">" + ConversationPage::Escape(words.zone) + "</p>\n";
}

std::string Bubble(const Sms& chat, size_t index, const ConversationWords& words,
                   const ConversationPage::Links& links) {
    const Message& message = *chat.messages[index];
    const bool sent = message.type != 0;
    std::string out = "<div class=\"message " + std::string(sent ? "sent" : "received") +
                      (message.unsent ? " unsent" : "") +
                      (message.reactions.empty() ? "" : " reacted") +
                      (message.deletedFrom.empty() ? "" : " deleted") + "\" id=\"m" +
                      std::to_string(index) + "\">";
    if (chat.group && !sent) {
        out += "<div class=\"sender\">" + ConversationPage::Escape(SenderOf(chat, message, words)) +
               "</div>";
    }
    out += "<div class=\"bubble\">";
    if (message.replyTo >= 0 && static_cast<size_t>(message.replyTo) < chat.messages.size()) {
        out += "<a class=\"reply\" href=\"#m" + std::to_string(message.replyTo) + "\">" +
               ConversationPage::Escape(
                   Quote(*chat.messages[static_cast<size_t>(message.replyTo)], words)) +
               "</a>";
    }
    if (message.unsent) {
        out += ConversationPage::Escape(words.unsent);
    } else if (!message.text.empty()) {
        out += "<div class=\"text\">" + ConversationPage::Escape(Utf8(message.text)) + "</div>";
    }
    out += Files(message, index, links) + Reactions(message) + "</div><div class=\"meta\">" +
           ConversationPage::Escape(Utf8(message.date));
    if (message.edited) {
        std::string earlier;
        for (const Message::Edit& edit : message.editHistory) {
            earlier += Utf8(edit.date) + ": " + Utf8(edit.text) + "\n";
        }
        out += " · <span class=\"edited\" title=\"" + ConversationPage::Escape(earlier) + "\">" +
               ConversationPage::Escape(words.edited) + "</span>";
    }
    if (!message.deletedFrom.empty()) {
        // A waste bin before the words, as the window marks deleted messages.
        out += " · <span class=\"deleted-mark\">\xF0\x9F\x97\x91 " +
               ConversationPage::Escape(words.deleted.Mark(message.deletedFrom)) + "</span>";
    }
    return out + "</div></div>\n";
}

}  // namespace

std::string ConversationPage::Html(const Sms& chat, const ConversationWords& words,
                                   const Keep& keep, const Links& links) {
    std::string page = Head(Title(chat));
    if (chat.group) {
        std::string members;
        for (const auto& member : chat.members) {
            if (!members.empty()) members += ", ";
            members += Utf8(member.second.empty() ? member.first : member.second);
        }
        page += "<p class=\"members\">" + Escape(members) + "</p>\n";
    }
    page += ZoneLine(words);
    page += "<div class=\"chat\">\n";
    for (size_t i = 0; i < chat.messages.size(); ++i) {
        if (!keep || keep(*chat.messages[i])) page += Bubble(chat, i, words, links);
    }
    return page + "</div>\n</body></html>\n";
}

std::string ConversationPage::PlainText(const Sms& chat, const ConversationWords& words,
                                        const Keep& keep) {
    std::string out = Title(chat) + "\n\n";
    for (const std::unique_ptr<Message>& item : chat.messages) {
        const Message& message = *item;
        if (keep && !keep(message)) continue;
        out += Utf8(message.date) + ", " + SenderOf(chat, message, words) + ": " +
               (message.unsent ? words.unsent : Utf8(message.text));
        if (message.edited) out += " (" + words.edited + ")";
        if (!message.deletedFrom.empty())
            out += " [" + words.deleted.Mark(message.deletedFrom) + "]";
        for (const Message::File& file : message.attachments)
            out += " [" + Utf8(file.fileName) + "]";
        out += "\n";
    }
    return out;
}

std::string ConversationPage::Index(const std::vector<IndexLine>& lines,
                                    const ConversationWords& words) {
    std::string page = Head(words.conversations) + ZoneLine(words);
    page += "<table><tr><th>" + Escape(words.conversation) + "</th><th>" + Escape(words.messages) +
            "</th><th>" + Escape(words.first) + "</th><th>" + Escape(words.last) + "</th></tr>\n";
    for (const IndexLine& line : lines) {
        page += "<tr><td><a href=\"" + Escape(line.href) + "\">" + Escape(line.title) +
                "</a></td><td>" + std::to_string(line.messages) + "</td><td>" + Escape(line.first) +
                "</td><td>" + Escape(line.last) + "</td></tr>\n";
    }
    return page + "</table>\n</body></html>\n";
}

std::string ConversationPage::Title(const Sms& chat) {
    if (!chat.another.empty()) return Utf8(chat.another);
    return Utf8(chat.phone.empty() ? chat.id : chat.phone);
}

std::string ConversationPage::Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

std::string ConversationPage::UrlPath(const std::string& relative) {
    std::string out;
    for (unsigned char c : relative) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/';
        if (plain) {
            out.push_back(static_cast<char>(c));
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string ConversationPage::ReactionGlyph(const std::string& type, const std::string& emoji) {
    if (type == "love") return "\xE2\x9D\xA4\xEF\xB8\x8F";  // red heart
    if (type == "like") return "\xF0\x9F\x91\x8D";
    if (type == "dislike") return "\xF0\x9F\x91\x8E";
    if (type == "laugh") return "\xF0\x9F\x98\x82";
    if (type == "emphasize") return "\xE2\x80\xBC\xEF\xB8\x8F";
    if (type == "question") return "\xE2\x9D\x93";
    return emoji.empty() ? std::string("\xF0\x9F\x99\x82") : emoji;
}
