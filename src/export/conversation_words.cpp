#include "export/conversation_words.h"

#include <wx/intl.h>

#include "common/string_util.h"

namespace {

std::string Text(const char* english) {
    return StringUtil::ToUtf8(wxGetTranslation(english));
}

}  // namespace

ConversationWords ConversationWords::Translated() {
    ConversationWords words;
    words.conversations = Text("Conversations");
    words.conversation = Text("Conversation");
    words.messages = Text("Messages");
    words.first = Text("First message");
    words.last = Text("Last message");
    words.edited = Text("Edited");
    words.unsent = Text("This message was unsent.");
    words.me = Text("Me");
    return words;
}
