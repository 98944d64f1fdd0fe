/*
 * Conversations as pages or plain text: for each selected conversation "<name>.html" with
 * its attachments copied into "<name>_files" beside it (HEIC pictures also as JPEG when the
 * order asks, and then shown through that copy), and an index page of them all; or
 * "<name>.txt". Nothing already in the folder is replaced: each name is the next free one.
 * Runs on the export's thread; stops between conversations when asked to.
 */
#ifndef KELVANE_CONVERSATION_EXPORT_H
#define KELVANE_CONVERSATION_EXPORT_H

#include <string>
#include <vector>

class ExportObj;
class ExportResult;
class Message;
class Sms;

class ConversationExport {
  public:
    ConversationExport() = delete;

    static void Write(const ExportObj& order, const std::vector<const Sms*>& chats,
                      ExportResult* result);

    // Whether the message's date lies within the order's since and until.
    static bool InRange(const ExportObj& order, const Message& message);
    // A file name made of title: no "/", no control characters, no leading "."; at most
    // 120 bytes, cut between characters; "Conversation" when nothing is left.
    static std::string SafeName(const std::string& title);
};

#endif
