/*
 * Column tables and row texts of the text grids. Titles stay English here and go
 * through the catalogue whenever labels are applied, so a language switch followed by a
 * new selection relabels a grid that already exists.
 */
#include "window/content/kind_report_columns.h"

#include <wx/grid.h>
#include <wx/intl.h>

#include "bridge/calendar.h"
#include "bridge/call_history.h"
#include "bridge/contact.h"
#include "bridge/note.h"
#include "bridge/safari_history.h"
#include "bridge/sms.h"
#include "bridge/tree_ctrl_icon_kind.h"
#include "bridge/voice_memos.h"

namespace {

struct Column {
    const char* title;
    int width;
};

struct KindColumns {
    const Column* columns;
    int count;
};

// The hidden path column of voice memos carries a placeholder title that is never
// translated.
const char kHiddenTitle[] = ".";

const Column kCallHistory[] = {
    {wxTRANSLATE("ID"), 60},         {wxTRANSLATE("Name"), 120}, {wxTRANSLATE("Phone Number"), 150},
    {wxTRANSLATE("Date Time"), 130}, {wxTRANSLATE("Type"), 80},  {wxTRANSLATE("Duration"), 90}};
const Column kContacts[] = {{wxTRANSLATE("ID"), 80},         {wxTRANSLATE("Name"), 140},
                            {wxTRANSLATE("Others"), 220},    {wxTRANSLATE("Organization"), 80},
                            {wxTRANSLATE("Department"), 80}, {wxTRANSLATE("Note"), 140},
                            {wxTRANSLATE("Birthday"), 100},  {wxTRANSLATE("Job Title"), 100},
                            {wxTRANSLATE("Nick Name"), 80}};
const Column kMessages[] = {
    {wxTRANSLATE("ID"), 60}, {wxTRANSLATE("Name"), 100}, {wxTRANSLATE("Phone Number"), 120}};
const Column kNotes[] = {{wxTRANSLATE("ID"), 60},
                         {wxTRANSLATE("Date Time"), 144},
                         {wxTRANSLATE("Title"), 200},
                         {wxTRANSLATE("Contents"), 200}};
const Column kSafari[] = {{wxTRANSLATE("ID"), 80},
                          {wxTRANSLATE("Title"), 260},
                          {wxTRANSLATE("Type"), 60},
                          {wxTRANSLATE("Url"), 300}};
const Column kCalendar[] = {{wxTRANSLATE("ID"), 80},
                            {wxTRANSLATE("Title"), 140},
                            {wxTRANSLATE("Location"), 100},
                            {wxTRANSLATE("Description"), 130},
                            {wxTRANSLATE("Url"), 150},
                            {wxTRANSLATE("Start Date Time"), 140},
                            {wxTRANSLATE("End Date Time"), 140},
                            {wxTRANSLATE("Area"), 102},
                            {wxTRANSLATE("All Day"), 102}};
const Column kReminders[] = {{wxTRANSLATE("ID"), 80},        {wxTRANSLATE("Title"), 140},
                             {wxTRANSLATE("Location"), 100}, {wxTRANSLATE("Description"), 130},
                             {wxTRANSLATE("Status"), 102},   {wxTRANSLATE("Start Date Time"), 140},
                             {wxTRANSLATE("Area"), 102}};
const Column kVoiceMemos[] = {{wxTRANSLATE("ID"), 80},
                              {wxTRANSLATE("Name"), 160},
                              {wxTRANSLATE("Title"), 140},
                              {wxTRANSLATE("Date Time"), 150},
                              {wxTRANSLATE("Duration"), 70},
                              {wxTRANSLATE("Size"), 80},
                              {kHiddenTitle, 0}};

template <size_t N>
KindColumns Table(const Column (&columns)[N]) {
    return KindColumns{columns, static_cast<int>(N)};
}

KindColumns ColumnsOf(int kind) {
    switch (kind) {
        case TreeCtrlIcon_CallHistory:
            return Table(kCallHistory);
        case TreeCtrlIcon_Contact:
            return Table(kContacts);
        case TreeCtrlIcon_Sms:
            return Table(kMessages);
        case TreeCtrlIcon_Note:
            return Table(kNotes);
        case TreeCtrlIcon_Safari:
            return Table(kSafari);
        case TreeCtrlIcon_Calendar:
            return Table(kCalendar);
        case TreeCtrlIcon_Reminder:
            return Table(kReminders);
        case TreeCtrlIcon_VoiceMemo:
            return Table(kVoiceMemos);
        default:
            return KindColumns{nullptr, 0};
    }
}

// Every labelled value as " [label]value", in the person's own order.
wxString OtherProperties(const Contact& contact) {
    wxString others;
    for (const Contact::Property& property : contact.properties) {
        others << " [" << property.first << "]" << property.second;
    }
    return others;
}

void AddRecordTexts(int kind, const VqBase* record, wxArrayString& row) {
    switch (kind) {
        case TreeCtrlIcon_CallHistory: {
            const CallHistory& call = *static_cast<const CallHistory*>(record);
            row.Add(call.name), row.Add(call.address), row.Add(call.date), row.Add(call.type);
            row.Add(call.duration);
            break;
        }
        case TreeCtrlIcon_Contact: {
            const Contact& person = *static_cast<const Contact*>(record);
            row.Add(person.name), row.Add(OtherProperties(person)), row.Add(person.organization);
            row.Add(person.department), row.Add(person.note), row.Add(person.birthday);
            row.Add(person.jobTitle), row.Add(person.nickName);
            break;
        }
        case TreeCtrlIcon_Sms: {
            const Sms& conversation = *static_cast<const Sms*>(record);
            row.Add(conversation.another), row.Add(conversation.phone);
            break;
        }
        case TreeCtrlIcon_Note: {
            const Note& note = *static_cast<const Note*>(record);
            row.Add(note.createDate.empty() ? note.modifyDate : note.createDate);
            row.Add(note.title), row.Add(note.body);
            break;
        }
        case TreeCtrlIcon_Safari: {
            const SafariHistory& page = *static_cast<const SafariHistory*>(record);
            row.Add(page.title), row.Add(page.type), row.Add(page.url);
            break;
        }
        case TreeCtrlIcon_Calendar: {
            const Calendar& event = *static_cast<const Calendar*>(record);
            row.Add(event.title), row.Add(event.location), row.Add(event.description);
            row.Add(event.url), row.Add(event.startDate), row.Add(event.endDate);
            row.Add(event.area), row.Add(event.allDay);
            break;
        }
        case TreeCtrlIcon_Reminder: {
            const Calendar& reminder = *static_cast<const Calendar*>(record);
            row.Add(reminder.title), row.Add(reminder.location), row.Add(reminder.description);
            row.Add(reminder.status), row.Add(reminder.startDate), row.Add(reminder.area);
            break;
        }
        case TreeCtrlIcon_VoiceMemo: {
            const VoiceMemos& memo = *static_cast<const VoiceMemos*>(record);
            row.Add(memo.name), row.Add(memo.title), row.Add(memo.date), row.Add(memo.duration);
            row.Add(memo.size), row.Add(memo.path);
            break;
        }
        default:
            break;
    }
}

}  // namespace

bool KindReportColumns::IsReportKind(int kind) {
    return ColumnsOf(kind).count > 0;
}

int KindReportColumns::ColumnCount(int kind) {
    return ColumnsOf(kind).count;
}

void KindReportColumns::ApplyLabelsAndWidths(wxGrid* grid, int kind) {
    const KindColumns table = ColumnsOf(kind);
    const int count = std::min(table.count, grid->GetNumberCols());
    grid->BeginBatch();
    for (int col = 0; col < count; ++col) {
        const Column& column = table.columns[col];
        const wxString title = column.title == kHiddenTitle
                                   ? wxString(kHiddenTitle)
                                   : wxGetTranslation(wxString::FromUTF8(column.title));
        grid->SetColLabelValue(col, title);
        grid->SetColSize(col, column.width);
    }
    grid->EndBatch();
}

wxArrayString KindReportColumns::RowTexts(int kind, const VqBase* record, size_t index) {
    wxArrayString row;
    if (!IsReportKind(kind) || record == nullptr) {
        return row;
    }
    row.Add(wxString::Format("%d", static_cast<int>(index + 1)));
    AddRecordTexts(kind, record, row);
    return row;
}
