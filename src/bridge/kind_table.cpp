/*
 * Every descriptor of the table. Readers and cell texts are small templates over the record
 * classes' fields, so a row of a table below names a key or a column and the field it
 * belongs to, nothing more.
 */
#include "bridge/kind_table.h"

#include <wx/intl.h>

#include <cstring>
#include <string>

#include "base/plist_file.h"
#include "base/quarn_handles.h"
#include "bridge/calendar.h"
#include "bridge/call_history.h"
#include "bridge/contact.h"
#include "bridge/data_words.h"
#include "bridge/dh_thread_event.h"
#include "bridge/message.h"
#include "bridge/note.h"
#include "bridge/photo.h"
#include "bridge/safari_history.h"
#include "bridge/sms.h"
#include "bridge/voice_memos.h"
#include "common/file_util.h"
#include "common/string_util.h"

namespace {

// ---- reading nodes ----

// The string value of node decoded as UTF-8, up to a NUL it holds (the library's own
// reader of string nodes); empty for a null node, a node that is not a string, an empty
// string or bytes that are not UTF-8.
wxString StringOf(plist_t node) {
    std::string text;
    return PlistStringText(node, &text) ? StringUtil::FromUtf8(text) : wxString();
}

// 0 when node is null or not an unsigned integer.
uint64_t UnsignedOf(plist_t node) {
    uint64_t value = 0;
    if (node != nullptr) plist_get_uint_val(node, &value);
    return value;
}

template <class R, wxString R::*Field>
void ReadText(plist_t node, VqBase& record) {
    static_cast<R&>(record).*Field = StringOf(node);
}

template <class R, uint64_t R::*Field>
void ReadUnsigned(plist_t node, VqBase& record) {
    static_cast<R&>(record).*Field = UnsignedOf(node);
}

// A byte count kept in its display form ("2 KB").
template <class R, wxString R::*Field>
void ReadSize(plist_t node, VqBase& record) {
    static_cast<R&>(record).*Field = FileUtil::ZLGetFormatSizeFromBytes(UnsignedOf(node));
}

// "locked" = "1" marks a note protected by a password.
void ReadLocked(plist_t node, VqBase& record) {
    static_cast<Note&>(record).locked = StringOf(node) == "1";
}

// Appends every entry of one dictionary with a non-empty label, in libplist's order. The
// labels are keys the library made from C strings, so the key getter's length check holds
// (libplist 2.2 has no length-aware key getter).
void AppendProperties(plist_t dict, std::vector<Contact::Property>& properties) {
    plist_dict_iter raw = nullptr;
    plist_dict_new_iter(dict, &raw);
    PlistIterPtr iter(raw);
    if (!iter) return;
    for (;;) {
        char* rawKey = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(dict, iter.get(), &rawKey, &value);
        MallocText key(rawKey);
        if (!key) break;
        wxString label = StringUtil::FromUtf8(key.get());
        if (!label.empty()) properties.emplace_back(label, StringOf(value));
    }
}

// "properties" is an array of one-entry dictionaries (a label may repeat); a plain
// dictionary is read the same way, so either shape keeps every pair in order.
void ReadProperties(plist_t node, VqBase& record) {
    std::vector<Contact::Property>& properties = static_cast<Contact&>(record).properties;
    if (node == nullptr) return;
    if (plist_get_node_type(node) == PLIST_DICT) {
        AppendProperties(node, properties);
        return;
    }
    if (plist_get_node_type(node) != PLIST_ARRAY) return;
    const uint32_t count = plist_array_get_size(node);
    for (uint32_t i = 0; i < count; ++i) {
        plist_t entry = plist_array_get_item(node, i);
        if (plist_get_node_type(entry) == PLIST_DICT) AppendProperties(entry, properties);
    }
}

template <size_t N>
constexpr size_t Count(const KindKey (&)[N]) {
    return N;
}

// ---- the keys of each content list ----

const KindKey kCallHistoryKeys[] = {
    {"name", PLIST_STRING, ReadText<CallHistory, &CallHistory::name>, nullptr, 0},
    {"address", PLIST_STRING, ReadText<CallHistory, &CallHistory::address>, nullptr, 0},
    {"date", PLIST_STRING, ReadText<CallHistory, &CallHistory::date>, nullptr, 0},
    {"date_iso", PLIST_STRING, nullptr, nullptr, 0},
    {"type", PLIST_STRING, ReadText<CallHistory, &CallHistory::type>, nullptr, 0},
    {"duration", PLIST_STRING, ReadText<CallHistory, &CallHistory::duration>, nullptr, 0},
    {"country_code", PLIST_STRING, nullptr, nullptr, 0},
    {"network_code", PLIST_STRING, nullptr, nullptr, 0},
    {"location", PLIST_STRING, nullptr, nullptr, 0},
};

const KindKey kPropertyKeys[] = {{nullptr, PLIST_STRING, nullptr, nullptr, 0}};

const KindKey kPropertyDetailKeys[] = {
    {"kind", PLIST_STRING, nullptr, nullptr, 0},
    {"label", PLIST_STRING, nullptr, nullptr, 0},
    {"group", PLIST_UINT, nullptr, nullptr, 0},
    {"part", PLIST_STRING, nullptr, nullptr, 0},
};

const KindKey kContactKeys[] = {
    {"id", PLIST_UINT, nullptr, nullptr, 0},
    {"name", PLIST_STRING, ReadText<Contact, &Contact::name>, nullptr, 0},
    {"organization", PLIST_STRING, ReadText<Contact, &Contact::organization>, nullptr, 0},
    {"department", PLIST_STRING, ReadText<Contact, &Contact::department>, nullptr, 0},
    {"note", PLIST_STRING, ReadText<Contact, &Contact::note>, nullptr, 0},
    {"birthday", PLIST_STRING, ReadText<Contact, &Contact::birthday>, nullptr, 0},
    {"jobTitle", PLIST_STRING, ReadText<Contact, &Contact::jobTitle>, nullptr, 0},
    {"nickName", PLIST_STRING, ReadText<Contact, &Contact::nickName>, nullptr, 0},
    {"creationDate", PLIST_STRING, ReadText<Contact, &Contact::creationDate>, nullptr, 0},
    {"creationDate_iso", PLIST_STRING, nullptr, nullptr, 0},
    {"birthday_iso", PLIST_STRING, nullptr, nullptr, 0},
    {"properties", PLIST_ARRAY, ReadProperties, kPropertyKeys, Count(kPropertyKeys)},
    {"firstName", PLIST_STRING, nullptr, nullptr, 0},
    {"middleName", PLIST_STRING, nullptr, nullptr, 0},
    {"lastName", PLIST_STRING, nullptr, nullptr, 0},
    {"property_details", PLIST_ARRAY, nullptr, kPropertyDetailKeys, Count(kPropertyDetailKeys)},
};

// Message attachments, camera roll and other photos share the picture record.
const KindKey kPictureKeys[] = {
    {"file_name", PLIST_STRING, ReadText<Photo, &Photo::fileName>, nullptr, 0},
    {"path", PLIST_STRING, ReadText<Photo, &Photo::path>, nullptr, 0},
    {"size", PLIST_UINT, ReadSize<Photo, &Photo::size>, nullptr, 0},
    {"type", PLIST_UINT, nullptr, nullptr, 0},
    {"query_path", PLIST_STRING, ReadText<Photo, &Photo::queryPath>, nullptr, 0},
};

// Element keys the readers below take themselves.
const KindKey kReactionKeys[] = {
    {"type", PLIST_STRING, nullptr, nullptr, 0},
    {"emoji", PLIST_STRING, nullptr, nullptr, 0},
    {"from", PLIST_STRING, nullptr, nullptr, 0},
    {"from_name", PLIST_STRING, nullptr, nullptr, 0},
};
const KindKey kEditKeys[] = {
    {"text", PLIST_STRING, nullptr, nullptr, 0},
    {"date", PLIST_STRING, nullptr, nullptr, 0},
};
const KindKey kMemberKeys[] = {
    {"phone", PLIST_STRING, nullptr, nullptr, 0},
    {"name", PLIST_STRING, nullptr, nullptr, 0},
};

// Calls read(element) for every dictionary of an array node.
template <class Read>
void EachDict(plist_t node, Read read) {
    if (node == nullptr || plist_get_node_type(node) != PLIST_ARRAY) return;
    const uint32_t count = plist_array_get_size(node);
    for (uint32_t i = 0; i < count; ++i) {
        plist_t entry = plist_array_get_item(node, i);
        if (plist_get_node_type(entry) == PLIST_DICT) read(entry);
    }
}

wxString Item(plist_t dict, const char* key) {
    return StringOf(plist_dict_get_item(dict, key));
}

void ReadReactions(plist_t node, VqBase& record) {
    EachDict(node, [&](plist_t dict) {
        static_cast<Message&>(record).reactions.push_back(
            {Item(dict, "type"), Item(dict, "emoji"), Item(dict, "from"), Item(dict, "from_name")});
    });
}

void ReadEditHistory(plist_t node, VqBase& record) {
    EachDict(node, [&](plist_t dict) {
        static_cast<Message&>(record).editHistory.push_back(
            {Item(dict, "text"), Item(dict, "date")});
    });
}

void ReadMessageFiles(plist_t node, VqBase& record) {
    EachDict(node, [&](plist_t dict) {
        Message::File file;
        file.fileName = Item(dict, "file_name");
        file.path = Item(dict, "path");
        file.queryPath = Item(dict, "query_path");
        file.size = UnsignedOf(plist_dict_get_item(dict, "size"));
        file.picture = UnsignedOf(plist_dict_get_item(dict, "type")) == 0;
        static_cast<Message&>(record).attachments.push_back(file);
    });
}

void ReadEdited(plist_t node, VqBase& record) {
    static_cast<Message&>(record).edited = StringOf(node) == "1";
}

void ReadUnsent(plist_t node, VqBase& record) {
    static_cast<Message&>(record).unsent = StringOf(node) == "1";
}

void ReadReplyTo(plist_t node, VqBase& record) {
    if (node == nullptr || plist_get_node_type(node) != PLIST_UINT) return;
    const uint64_t index = UnsignedOf(node);
    if (index <= static_cast<uint64_t>(INT64_MAX)) {
        static_cast<Message&>(record).replyTo = static_cast<int64_t>(index);
    }
}

void ReadGroup(plist_t node, VqBase& record) {
    static_cast<Sms&>(record).group = StringOf(node) == "1";
}

void ReadMembers(plist_t node, VqBase& record) {
    EachDict(node, [&](plist_t dict) {
        static_cast<Sms&>(record).members.emplace_back(Item(dict, "phone"), Item(dict, "name"));
    });
}

const KindKey kMessageKeys[] = {
    {"country", PLIST_STRING, ReadText<Message, &Message::country>, nullptr, 0},
    {"service", PLIST_STRING, ReadText<Message, &Message::service>, nullptr, 0},
    {"text", PLIST_STRING, ReadText<Message, &Message::text>, nullptr, 0},
    {"date", PLIST_STRING, ReadText<Message, &Message::date>, nullptr, 0},
    {"date_iso", PLIST_STRING, nullptr, nullptr, 0},
    {"type", PLIST_UINT, ReadUnsigned<Message, &Message::type>, nullptr, 0},
    {"sender", PLIST_STRING, ReadText<Message, &Message::sender>, nullptr, 0},
    {"sender_name", PLIST_STRING, ReadText<Message, &Message::senderName>, nullptr, 0},
    {"reactions", PLIST_ARRAY, ReadReactions, kReactionKeys, Count(kReactionKeys)},
    {"edited", PLIST_STRING, ReadEdited, nullptr, 0},
    {"edit_history", PLIST_ARRAY, ReadEditHistory, kEditKeys, Count(kEditKeys)},
    {"unsent", PLIST_STRING, ReadUnsent, nullptr, 0},
    {"reply_to", PLIST_UINT, ReadReplyTo, nullptr, 0},
    {"attachments", PLIST_ARRAY, ReadMessageFiles, kPictureKeys, Count(kPictureKeys)},
};

// Every dictionary of the array becomes one message, in order; other elements are skipped.
void ReadMessages(plist_t node, VqBase& record) {
    if (plist_get_node_type(node) != PLIST_ARRAY) return;
    Sms& conversation = static_cast<Sms&>(record);
    const uint32_t count = plist_array_get_size(node);
    for (uint32_t i = 0; i < count; ++i) {
        plist_t entry = plist_array_get_item(node, i);
        if (plist_get_node_type(entry) != PLIST_DICT) continue;
        std::unique_ptr<Message> message(new Message);
        KindTable::ReadKeys(kMessageKeys, Count(kMessageKeys), entry, *message);
        conversation.messages.push_back(std::move(message));
    }
}

const KindKey kSmsKeys[] = {
    {"id", PLIST_STRING, ReadText<Sms, &Sms::id>, nullptr, 0},
    {"phone", PLIST_STRING, ReadText<Sms, &Sms::phone>, nullptr, 0},
    {"another", PLIST_STRING, ReadText<Sms, &Sms::another>, nullptr, 0},
    {"group", PLIST_STRING, ReadGroup, nullptr, 0},
    {"members", PLIST_ARRAY, ReadMembers, kMemberKeys, Count(kMemberKeys)},
    {"message", PLIST_ARRAY, ReadMessages, kMessageKeys, Count(kMessageKeys)},
};

const KindKey kNoteKeys[] = {
    {"create_date", PLIST_STRING, ReadText<Note, &Note::createDate>, nullptr, 0},
    {"modify_date", PLIST_STRING, ReadText<Note, &Note::modifyDate>, nullptr, 0},
    {"create_date_iso", PLIST_STRING, nullptr, nullptr, 0},
    {"modify_date_iso", PLIST_STRING, nullptr, nullptr, 0},
    {"title", PLIST_STRING, ReadText<Note, &Note::title>, nullptr, 0},
    {"body", PLIST_STRING, ReadText<Note, &Note::body>, nullptr, 0},
    {"locked", PLIST_STRING, ReadLocked, nullptr, 0},
};

const KindKey kSafariKeys[] = {
    {"url", PLIST_STRING, ReadText<SafariHistory, &SafariHistory::url>, nullptr, 0},
    {"type", PLIST_STRING, ReadText<SafariHistory, &SafariHistory::type>, nullptr, 0},
    {"title", PLIST_STRING, ReadText<SafariHistory, &SafariHistory::title>, nullptr, 0},
    {"lastVisitedDate", PLIST_STRING, nullptr, nullptr, 0},
    {"lastVisitedDate_iso", PLIST_STRING, nullptr, nullptr, 0},
    {"visitCount", PLIST_UINT, nullptr, nullptr, 0},
};

// Calendar events and reminders share one list shape and one record.
const KindKey kCalendarKeys[] = {
    {"title", PLIST_STRING, ReadText<Calendar, &Calendar::title>, nullptr, 0},
    {"type", PLIST_UINT, nullptr, nullptr, 0},
    {"location", PLIST_STRING, ReadText<Calendar, &Calendar::location>, nullptr, 0},
    {"description", PLIST_STRING, ReadText<Calendar, &Calendar::description>, nullptr, 0},
    {"url", PLIST_STRING, ReadText<Calendar, &Calendar::url>, nullptr, 0},
    {"start_date", PLIST_STRING, ReadText<Calendar, &Calendar::startDate>, nullptr, 0},
    {"end_date", PLIST_STRING, ReadText<Calendar, &Calendar::endDate>, nullptr, 0},
    {"start_date_iso", PLIST_STRING, nullptr, nullptr, 0},
    {"end_date_iso", PLIST_STRING, nullptr, nullptr, 0},
    {"area", PLIST_STRING, ReadText<Calendar, &Calendar::area>, nullptr, 0},
    {"all_day", PLIST_STRING, ReadText<Calendar, &Calendar::allDay>, nullptr, 0},
    {"status", PLIST_STRING, ReadText<Calendar, &Calendar::status>, nullptr, 0},
    {"item_id", PLIST_STRING, nullptr, nullptr, 0},
};

const KindKey kVoiceMemoKeys[] = {
    {"date", PLIST_STRING, ReadText<VoiceMemos, &VoiceMemos::date>, nullptr, 0},
    {"date_iso", PLIST_STRING, nullptr, nullptr, 0},
    {"title", PLIST_STRING, ReadText<VoiceMemos, &VoiceMemos::title>, nullptr, 0},
    {"duration", PLIST_STRING, ReadText<VoiceMemos, &VoiceMemos::duration>, nullptr, 0},
    {"name", PLIST_STRING, ReadText<VoiceMemos, &VoiceMemos::name>, nullptr, 0},
    {"path", PLIST_STRING, ReadText<VoiceMemos, &VoiceMemos::path>, nullptr, 0},
    {"size", PLIST_UINT, ReadSize<VoiceMemos, &VoiceMemos::size>, nullptr, 0},
};

template <class R>
VqBase* Create() {
    return new R;
}

// ---- cell texts ----

template <class R, wxString R::*Field>
wxString FieldText(const VqBase& record) {
    return static_cast<const R&>(record).*Field;
}

// Every labelled value as "label: value", one a line, in the person's own order.
wxString LabelledValues(const VqBase& record, const DataWords& words) {
    wxString text;
    for (const auto& [label, value] : static_cast<const Contact&>(record).properties) {
        if (!text.empty()) text << "\n";
        const wxString shown = words.Translate(label);
        text << (shown.empty() ? value : shown + ": " + value);
    }
    return text;
}

wxString LabelledValuesInEnglish(const VqBase& record) {
    return LabelledValues(record, DataWords());
}

// Every labelled value as " [label]value", in the person's own order.
wxString OtherProperties(const VqBase& record) {
    return DataWords().Properties(static_cast<const Contact&>(record).properties);
}

// The same with the standard labels in the words' language.
wxString OtherPropertiesIn(const VqBase& record, const DataWords& words) {
    return words.Properties(static_cast<const Contact&>(record).properties);
}

// A cell that a record's own line leaves empty: its text is on the record's extra lines.
wxString Nothing(const VqBase&) {
    return wxString();
}

size_t MessageCount(const VqBase& record) {
    return static_cast<const Sms&>(record).messages.size();
}

const Message& MessageAt(const VqBase& record, size_t line) {
    return *static_cast<const Sms&>(record).messages[line];
}

wxString MessageDate(const VqBase& record, size_t line) {
    return MessageAt(record, line).date;
}

wxString MessageDirection(const VqBase& record, size_t line) {
    return MessageAt(record, line).type != 0 ? "Sent" : "Received";
}

wxString MessageText(const VqBase& record, size_t line) {
    return MessageAt(record, line).text;
}

wxString NoteContents(const VqBase& record) {
    return static_cast<const Note&>(record).Contents();
}

bool NoteLocked(const VqBase& record) {
    return static_cast<const Note&>(record).locked;
}

// A note shows its creation date, or its modification date when it has none.
wxString NoteDate(const VqBase& record) {
    const Note& note = static_cast<const Note&>(record);
    return note.createDate.empty() ? note.modifyDate : note.createDate;
}

// ---- columns ----

template <size_t N>
constexpr int Count(const GridColumn (&)[N]) {
    return static_cast<int>(N);
}

template <size_t N>
constexpr int Count(const ReportColumn (&)[N]) {
    return static_cast<int>(N);
}

const GridColumn kCallHistoryGrid[] = {
    {wxTRANSLATE("ID"), 60, nullptr},
    {wxTRANSLATE("Name"), 120, FieldText<CallHistory, &CallHistory::name>},
    {wxTRANSLATE("Phone Number"), 150, FieldText<CallHistory, &CallHistory::address>},
    {wxTRANSLATE("Date Time"), 130, FieldText<CallHistory, &CallHistory::date>, ColumnOrder::kDate},
    {wxTRANSLATE("Type"), 80, FieldText<CallHistory, &CallHistory::type>, ColumnOrder::kText, true},
    {wxTRANSLATE("Duration"), 90, FieldText<CallHistory, &CallHistory::duration>,
     ColumnOrder::kDuration},
};
const ReportColumn kCallHistoryReport[] = {
    {wxTRANSLATE("ID"), nullptr, nullptr},
    {wxTRANSLATE("Name"), FieldText<CallHistory, &CallHistory::name>, nullptr},
    {wxTRANSLATE("Phone Number"), FieldText<CallHistory, &CallHistory::address>, nullptr},
    {wxTRANSLATE("Date Time"), FieldText<CallHistory, &CallHistory::date>, nullptr},
    {wxTRANSLATE("Type"), FieldText<CallHistory, &CallHistory::type>, nullptr, true},
    {wxTRANSLATE("Duration"), FieldText<CallHistory, &CallHistory::duration>, nullptr},
};

const GridColumn kContactGrid[] = {
    {wxTRANSLATE("ID"), 80, nullptr},
    {wxTRANSLATE("Name"), 140, FieldText<Contact, &Contact::name>},
    {wxTRANSLATE("Others"), 220, OtherProperties, ColumnOrder::kText, false, OtherPropertiesIn},
    {wxTRANSLATE("Organization"), 80, FieldText<Contact, &Contact::organization>},
    {wxTRANSLATE("Department"), 80, FieldText<Contact, &Contact::department>},
    {wxTRANSLATE("Note"), 140, FieldText<Contact, &Contact::note>},
    {wxTRANSLATE("Birthday"), 100, FieldText<Contact, &Contact::birthday>, ColumnOrder::kDate},
    {wxTRANSLATE("Job Title"), 100, FieldText<Contact, &Contact::jobTitle>},
    {wxTRANSLATE("Nick Name"), 80, FieldText<Contact, &Contact::nickName>},
};
// One line per person: the name and the labelled values (numbers, addresses) first, where
// they are read without scrolling.
const ReportColumn kContactReport[] = {
    {wxTRANSLATE("ID"), nullptr, nullptr},
    {wxTRANSLATE("Name"), FieldText<Contact, &Contact::name>, nullptr},
    {wxTRANSLATE("Contact Details"), LabelledValuesInEnglish, nullptr, false, LabelledValues},
    {wxTRANSLATE("Organization"), FieldText<Contact, &Contact::organization>, nullptr},
    {wxTRANSLATE("Job Title"), FieldText<Contact, &Contact::jobTitle>, nullptr},
    {wxTRANSLATE("Department"), FieldText<Contact, &Contact::department>, nullptr},
    {wxTRANSLATE("Nick Name"), FieldText<Contact, &Contact::nickName>, nullptr},
    {wxTRANSLATE("Birthday"), FieldText<Contact, &Contact::birthday>, nullptr},
    {wxTRANSLATE("Note"), FieldText<Contact, &Contact::note>, nullptr},
    {wxTRANSLATE("Create Date"), FieldText<Contact, &Contact::creationDate>, nullptr},
};

const GridColumn kSmsGrid[] = {
    {wxTRANSLATE("ID"), 60, nullptr},
    {wxTRANSLATE("Name"), 100, FieldText<Sms, &Sms::another>},
    {wxTRANSLATE("Phone Number"), 120, FieldText<Sms, &Sms::phone>},
};
// One line per conversation (its name and number), then one per message (its date,
// direction and text).
const ReportColumn kSmsReport[] = {
    {wxTRANSLATE("ID"), nullptr, nullptr},
    {wxTRANSLATE("Name"), FieldText<Sms, &Sms::another>, nullptr},
    {wxTRANSLATE("Phone Number"), FieldText<Sms, &Sms::phone>, nullptr},
    {wxTRANSLATE("Date Time"), Nothing, MessageDate},
    {wxTRANSLATE("Type"), Nothing, MessageDirection, true},
    {wxTRANSLATE("Text"), Nothing, MessageText},
};

const GridColumn kNoteGrid[] = {
    {wxTRANSLATE("ID"), 60, nullptr},
    {wxTRANSLATE("Date Time"), 144, NoteDate, ColumnOrder::kDate},
    {wxTRANSLATE("Title"), 200, FieldText<Note, &Note::title>},
    {wxTRANSLATE("Contents"), 200, NoteContents, ColumnOrder::kText, false, nullptr, NoteLocked},
};
const ReportColumn kNoteReport[] = {
    {wxTRANSLATE("ID"), nullptr, nullptr},
    {wxTRANSLATE("Date Time"), NoteDate, nullptr},
    {wxTRANSLATE("Title"), FieldText<Note, &Note::title>, nullptr},
    {wxTRANSLATE("Contents"), NoteContents, nullptr},
};

const GridColumn kSafariGrid[] = {
    {wxTRANSLATE("ID"), 80, nullptr},
    {wxTRANSLATE("Title"), 260, FieldText<SafariHistory, &SafariHistory::title>},
    {wxTRANSLATE("Type"), 60, FieldText<SafariHistory, &SafariHistory::type>, ColumnOrder::kText,
     true},
    {wxTRANSLATE("Url"), 300, FieldText<SafariHistory, &SafariHistory::url>},
};
const ReportColumn kSafariReport[] = {
    {wxTRANSLATE("ID"), nullptr, nullptr},
    {wxTRANSLATE("Title"), FieldText<SafariHistory, &SafariHistory::title>, nullptr},
    {wxTRANSLATE("Type"), FieldText<SafariHistory, &SafariHistory::type>, nullptr, true},
    {wxTRANSLATE("Url"), FieldText<SafariHistory, &SafariHistory::url>, nullptr},
};

// The time zone of a calendar item; the library's mark of a floating item (its times are
// clock times in whatever zone one is) as the data word that says so.
wxString CalendarZone(const VqBase& record) {
    const wxString& zone = static_cast<const Calendar&>(record).area;
    return zone == "_float" ? wxString("Floating") : zone;
}

const GridColumn kCalendarGrid[] = {
    {wxTRANSLATE("ID"), 80, nullptr},
    {wxTRANSLATE("Title"), 140, FieldText<Calendar, &Calendar::title>},
    {wxTRANSLATE("Location"), 100, FieldText<Calendar, &Calendar::location>},
    {wxTRANSLATE("Description"), 130, FieldText<Calendar, &Calendar::description>},
    {wxTRANSLATE("Url"), 150, FieldText<Calendar, &Calendar::url>},
    {wxTRANSLATE("Start Date Time"), 140, FieldText<Calendar, &Calendar::startDate>,
     ColumnOrder::kDate},
    {wxTRANSLATE("End Date Time"), 140, FieldText<Calendar, &Calendar::endDate>,
     ColumnOrder::kDate},
    {wxTRANSLATE("Area"), 102, CalendarZone, ColumnOrder::kText, true},
    {wxTRANSLATE("All Day"), 102, FieldText<Calendar, &Calendar::allDay>, ColumnOrder::kText, true},
};
const ReportColumn kCalendarReport[] = {
    {wxTRANSLATE("ID"), nullptr, nullptr},
    {wxTRANSLATE("Title"), FieldText<Calendar, &Calendar::title>, nullptr},
    {wxTRANSLATE("Location"), FieldText<Calendar, &Calendar::location>, nullptr},
    {wxTRANSLATE("Description"), FieldText<Calendar, &Calendar::description>, nullptr},
    {wxTRANSLATE("Url"), FieldText<Calendar, &Calendar::url>, nullptr},
    {wxTRANSLATE("Start Date Time"), FieldText<Calendar, &Calendar::startDate>, nullptr},
    {wxTRANSLATE("End Date Time"), FieldText<Calendar, &Calendar::endDate>, nullptr},
    {wxTRANSLATE("Area"), CalendarZone, nullptr, true},
    {wxTRANSLATE("All Day"), FieldText<Calendar, &Calendar::allDay>, nullptr, true},
};

const GridColumn kReminderGrid[] = {
    {wxTRANSLATE("ID"), 80, nullptr},
    {wxTRANSLATE("Title"), 140, FieldText<Calendar, &Calendar::title>},
    {wxTRANSLATE("Location"), 100, FieldText<Calendar, &Calendar::location>},
    {wxTRANSLATE("Description"), 130, FieldText<Calendar, &Calendar::description>},
    {wxTRANSLATE("Status"), 102, FieldText<Calendar, &Calendar::status>, ColumnOrder::kText, true},
    {wxTRANSLATE("Start Date Time"), 140, FieldText<Calendar, &Calendar::startDate>,
     ColumnOrder::kDate},
    {wxTRANSLATE("Area"), 102, CalendarZone, ColumnOrder::kText, true},
};
const ReportColumn kReminderReport[] = {
    {wxTRANSLATE("ID"), nullptr, nullptr},
    {wxTRANSLATE("Title"), FieldText<Calendar, &Calendar::title>, nullptr},
    {wxTRANSLATE("Location"), FieldText<Calendar, &Calendar::location>, nullptr},
    {wxTRANSLATE("Description"), FieldText<Calendar, &Calendar::description>, nullptr},
    {wxTRANSLATE("Status"), FieldText<Calendar, &Calendar::status>, nullptr, true},
    {wxTRANSLATE("Start Date Time"), FieldText<Calendar, &Calendar::startDate>, nullptr},
    {wxTRANSLATE("Area"), CalendarZone, nullptr, true},
};

// The path column stays hidden: the row keeps the memo's file for the screens.
const GridColumn kVoiceMemoGrid[] = {
    {wxTRANSLATE("ID"), 80, nullptr},
    {wxTRANSLATE("Name"), 160, FieldText<VoiceMemos, &VoiceMemos::name>},
    {wxTRANSLATE("Title"), 140, FieldText<VoiceMemos, &VoiceMemos::title>},
    {wxTRANSLATE("Date Time"), 150, FieldText<VoiceMemos, &VoiceMemos::date>, ColumnOrder::kDate},
    {wxTRANSLATE("Duration"), 70, FieldText<VoiceMemos, &VoiceMemos::duration>,
     ColumnOrder::kDuration},
    {wxTRANSLATE("Size"), 80, FieldText<VoiceMemos, &VoiceMemos::size>, ColumnOrder::kSize},
    {".", 0, FieldText<VoiceMemos, &VoiceMemos::path>},
};

// ---- the kinds, in content-type order ----

#define KIND_KEYS(keys) keys, Count(keys)
#define KIND_COLUMNS(columns) columns, Count(columns)

constexpr KindDescriptor kKinds[] = {
    {CT_CALL_HISTORY, wxTRANSLATE("Call History"), "calls", "image/content/call-history.png", false,
     KIND_KEYS(kCallHistoryKeys), Create<CallHistory>, KIND_COLUMNS(kCallHistoryGrid),
     KIND_COLUMNS(kCallHistoryReport), nullptr, wxTRANSLATE("/Call History.html"), "Call History",
     nullptr, nullptr},
    {CT_CONTACT, wxTRANSLATE("Contacts"), "contacts", "image/content/contacts.png", false,
     KIND_KEYS(kContactKeys), Create<Contact>, KIND_COLUMNS(kContactGrid),
     KIND_COLUMNS(kContactReport), nullptr, wxTRANSLATE("/Contacts.html"), "Contacts", nullptr,
     nullptr},
    {CT_SMS, wxTRANSLATE("Messages"), "messages", "image/content/messages.png", false,
     KIND_KEYS(kSmsKeys), Create<Sms>, KIND_COLUMNS(kSmsGrid), KIND_COLUMNS(kSmsReport),
     MessageCount, wxTRANSLATE("/Messages.html"), "Messages", nullptr, nullptr},
    {CT_SMS_ATTACHMENT, wxTRANSLATE("Attachments"), "attachments",
     "image/content/message_attachment.png", true, KIND_KEYS(kPictureKeys), Create<Photo>, nullptr,
     0, nullptr, 0, nullptr, nullptr, nullptr, FieldText<Photo, &Photo::path>,
     FieldText<Photo, &Photo::fileName>},
    {CT_NOTE, wxTRANSLATE("Notes"), "notes", "image/content/notes.png", false, KIND_KEYS(kNoteKeys),
     Create<Note>, KIND_COLUMNS(kNoteGrid), KIND_COLUMNS(kNoteReport), nullptr,
     wxTRANSLATE("/Notes.html"), "Notes", nullptr, nullptr},
    {CT_SAFARI, wxTRANSLATE("Safari"), "safari", "image/content/safari.png", false,
     KIND_KEYS(kSafariKeys), Create<SafariHistory>, KIND_COLUMNS(kSafariGrid),
     KIND_COLUMNS(kSafariReport), nullptr, wxTRANSLATE("/Safari.html"), "Safari", nullptr, nullptr},
    {CT_CALENDAR, wxTRANSLATE("Calendar"), "calendar", "image/content/calendar.png", false,
     KIND_KEYS(kCalendarKeys), Create<Calendar>, KIND_COLUMNS(kCalendarGrid),
     KIND_COLUMNS(kCalendarReport), nullptr, wxTRANSLATE("/Calendar.html"), "Calendar", nullptr,
     nullptr},
    {CT_REMINDER, wxTRANSLATE("Reminders"), "reminders", "image/content/reminders.png", false,
     KIND_KEYS(kCalendarKeys), Create<Calendar>, KIND_COLUMNS(kReminderGrid),
     KIND_COLUMNS(kReminderReport), nullptr, wxTRANSLATE("/Reminders.html"), "Reminders", nullptr,
     nullptr},
    {CT_VOICE_MEMO, wxTRANSLATE("Voice Memos"), "voice-memos", "image/content/voice-memos.png",
     false, KIND_KEYS(kVoiceMemoKeys), Create<VoiceMemos>, KIND_COLUMNS(kVoiceMemoGrid), nullptr, 0,
     nullptr, nullptr, nullptr, FieldText<VoiceMemos, &VoiceMemos::path>,
     FieldText<VoiceMemos, &VoiceMemos::name>},
    {CT_CAMERA_ROLL, wxTRANSLATE("Camera Roll"), "camera-roll", "image/content/camera-roll.png",
     true, KIND_KEYS(kPictureKeys), Create<Photo>, nullptr, 0, nullptr, 0, nullptr, nullptr,
     nullptr, FieldText<Photo, &Photo::path>, FieldText<Photo, &Photo::fileName>},
    {CT_PHOTO, wxTRANSLATE("Photos"), "photos", "image/content/photos.png", true,
     KIND_KEYS(kPictureKeys), Create<Photo>, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr,
     FieldText<Photo, &Photo::path>, FieldText<Photo, &Photo::fileName>},
};

#undef KIND_KEYS
#undef KIND_COLUMNS

static_assert(sizeof(kKinds) / sizeof(kKinds[0]) == KindTable::kCount, "one descriptor per kind");

constexpr iDeviceContentType kLoadOrder[] = {
    CT_CONTACT, CT_CALL_HISTORY,   CT_NOTE,       CT_SAFARI,      CT_CALENDAR, CT_REMINDER,
    CT_SMS,     CT_SMS_ATTACHMENT, CT_VOICE_MEMO, CT_CAMERA_ROLL, CT_PHOTO,
};

// Entry i describes content type i, and the load asks for every kind once.
constexpr bool InTypeOrder() {
    for (int i = 0; i < KindTable::kCount; ++i) {
        if (kKinds[i].type != i) return false;
    }
    return true;
}

constexpr bool EveryKindLoadedOnce() {
    if (sizeof(kLoadOrder) / sizeof(kLoadOrder[0]) != KindTable::kCount) return false;
    for (int type = 0; type < KindTable::kCount; ++type) {
        int seen = 0;
        for (iDeviceContentType loaded : kLoadOrder) seen += loaded == type ? 1 : 0;
        if (seen != 1) return false;
    }
    return true;
}

static_assert(InTypeOrder(), "the descriptors are in content-type order");
static_assert(EveryKindLoadedOnce(), "the load order names every kind once");
// A kind's load event carries its content type as id, below the other thread events.
static_assert(KindTable::kCount <= kThumbnailBatchEventId, "load event ids stay free");

}  // namespace

const KindDescriptor (&KindTable::All())[KindTable::kCount] {
    return kKinds;
}

const iDeviceContentType (&KindTable::LoadOrder())[KindTable::kCount] {
    return kLoadOrder;
}

const KindDescriptor* KindTable::Find(int type) {
    return type >= 0 && type < kCount ? &kKinds[type] : nullptr;
}

const KindDescriptor* KindTable::FindByCommandName(const char* name) {
    if (name == nullptr) return nullptr;
    for (const KindDescriptor& kind : kKinds) {
        if (std::strcmp(kind.commandName, name) == 0) return &kind;
    }
    return nullptr;
}

void KindTable::ReadKeys(const KindKey* keys, size_t count, plist_t dict, VqBase& record) {
    for (size_t i = 0; i < count; ++i) {
        if (keys[i].read != nullptr && keys[i].name != nullptr)
            keys[i].read(plist_dict_get_item(dict, keys[i].name), record);
    }
}

VqBase* KindTable::MakeRecord(const KindDescriptor& kind, plist_t dict) {
    VqBase* record = kind.create();
    ReadKeys(kind.keys, kind.keyCount, dict, *record);
    return record;
}
