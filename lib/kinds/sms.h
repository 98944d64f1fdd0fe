/*
 * Messages extractor: reads every sms.db of a backup (the chat/handle/message schema, with
 * the texts that newer devices keep only in attributedBody; the older madrid one; and the
 * msg_group schema of iOS 4 and 5) into conversations keyed by chat, names each conversation from
 * the address book and lists them. A one-to-one conversation is the chat whose identifier
 * is its party's handle; every other chat is a group conversation with its members. Each
 * message carries its tapbacks, edits, retraction, the message it answers and its
 * attachments. Nothing is kept between requests; a database may hold a hundred thousand
 * messages in a few thousand conversations.
 */
#ifndef QUARN_SMS_H
#define QUARN_SMS_H

#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "kinds/chat.h"
#include "kinds/kind.h"

class Contact;
class SmsAttachment;

class Sms : public Kind {
  public:
    // Ordered by byte-wise comparison of the chat id ("10" before "2").
    using ChatMap = std::map<std::string, std::unique_ptr<Chat>>;

    Sms();
    ~Sms() override;

    // Always a new array (owned by the caller): one dictionary per conversation, the
    // conversations of each database file in turn; empty when nothing was found.
    plist_t FindContent(void* device, int flag) override;
    bool StreamContent(void* device, int flag, const ItemSink& sink) override;

    // The conversations with deleted messages: those in Recently Deleted (which the live
    // list leaves out) and those the recovery engine finds in free space (DeletedMessages).
    plist_t FindDeletedContent(void* device, int flag) override;

    // Registers quarn_message_text(text, attributedBody) on db: text when it is neither
    // NULL nor empty, else the text of the body's archive, else NULL. False on failure.
    static bool RegisterTextFunction(sqlite3* db);

    // Reads one database file into map (new, empty), names its conversations and puts
    // them to output, each conversation freed once it is put. Returns 0, or -1 when the
    // file cannot be opened.
    int AddSmsList(void* device, ChatMap* map, const DatabasePath& database, ItemOutput& output);

    // What the row callbacks fill: the conversations, and the row ids of the messages that
    // group conversations hold (read first), which the one-to-one rows then leave out.
    struct Reading {
        ChatMap* map = nullptr;
        std::unordered_set<int64_t> groupMessages;
        std::unordered_set<int64_t> recentlyDeleted;  // left out: they are deleted items
    };

    // Row callbacks of the newer and the older query; context is a Reading. Return 0.
    static int MessageCallback(void* context, int columns, char** texts, char** names);
    static int MessageMadridCallback(void* context, int columns, char** texts, char** names);

    // The newer schema where message has attributedBody: reads it into map and returns
    // true; false (nothing read) when the column is missing or the query cannot run. A
    // message's text is its text column, or when that is NULL or empty its body's text.
    static bool AddBodyMessages(sqlite3* db, Reading* reading);

    // The newer schema's messages, read with the text column (withBody false) or with the
    // text that quarn_message_text takes from text or attributedBody (withBody true, for
    // databases that have the column; the function is registered on db). Each row goes to
    // callback as sqlite3_exec would give it (without names), with the columns chat identifier,
    // country, service, text, date, is_from_me and the message's row id; a row equal to an
    // earlier one in the first six columns only once (the first of them). A
    // conversation's rows come in date order, rows of one date by handle and row id.
    // Returns true when every row was read; false when the query cannot run, a callback
    // returned non-zero or threw, or a step failed.
    static bool ReadMessageRows(sqlite3* db, bool withBody, RowCallback callback, void* context);

    // iOS 4 and 5: one conversation per msg_group row with members, added to map: keyed by
    // its member's address when it has one, else a group conversation "group-" and the row
    // id. A database without msg_group adds nothing.
    static void AddGroupMessages(sqlite3* db, ChatMap* map);

    // Appends one dictionary per conversation of map to array; a message's attachments are
    // the entries of attachments (may be null: none) at its positions.
    static void ConvertToPlist(const ChatMap& map, plist_t array,
                               const SmsAttachment* attachments = nullptr);
    // The dictionary of one conversation, as ConvertToPlist lists it.
    static plist_t ChatDict(const Chat& chat, const SmsAttachment* attachments);

    // Shared contacts extractor for name lookups; set by AnalyzeBackup, owned by the record.
    Contact* contact = nullptr;

  private:
    // The conversations of every database of the device, in list order.
    void PutConversations(void* device, ItemOutput& output);
    // The address book's name for phone, or ""; asked once per request and phone.
    std::string NameOf(void* device, const std::string& phone);
    void NameConversations(void* device, ChatMap* map);

    // The request's attachments (resolved), and which database is being read.
    std::unique_ptr<SmsAttachment> attachments_;
    size_t database_ = 0;
    std::map<std::string, std::string> names_;
};

#endif
