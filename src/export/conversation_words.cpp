#include "export/conversation_words.h"

#include <wx/intl.h>

#include "common/string_util.h"
#include "common/zone_text.h"

namespace {

std::string Text(const char* english) {
    return StringUtil::ToUtf8(wxGetTranslation(english));
}

}  // namespace

ConversationWords ConversationWords::Translated() {
    ConversationWords words;
    words.conversations = Text(wxTRANSLATE("Conversations"));
    words.conversation = Text(wxTRANSLATE("Conversation"));
    words.messages = Text(wxTRANSLATE("Messages"));
    words.first = Text(wxTRANSLATE("First message"));
    words.last = Text(wxTRANSLATE("Last message"));
    words.edited = Text(wxTRANSLATE("Edited"));
    words.unsent = Text(wxTRANSLATE("This message was unsent."));
    words.me = Text(wxTRANSLATE("Me"));
    words.deleted = DeletedWords::Translated();
    words.zone = StringUtil::ToUtf8(ZoneText::Said());
    return words;
}
