/*
 * The export of checked items. Text kinds: one header row of translated column names,
 * then the selected records' rows, numbered from 1 in selection order, written into
 * "<folder>/<report name>" through the report template beside the executable. Media kinds:
 * each selected file copied into the folder under the last component of its name, never
 * overwriting a file that is already there. Rows are written into the report record by
 * record, so memory holds one row at a time however many records are selected.
 */
#include "export/domain_export.h"

#include <wx/event.h>
#include <wx/intl.h>

#include <functional>
#include <string>
#include <vector>

#include "bridge/calendar.h"
#include "bridge/call_history.h"
#include "bridge/contact.h"
#include "bridge/note.h"
#include "bridge/photo.h"
#include "bridge/safari_history.h"
#include "bridge/sms.h"
#include "bridge/voice_memos.h"
#include "common/app_util.h"
#include "common/string_util.h"
#include "export/dh_array.h"
#include "export/export_obj.h"
#include "export/report_writer.h"
#include "service.h"

namespace {

typedef std::function<void(DhArray& rows, const VqBase& record, int n)> RowWriter;

// A record text in UTF-8; a text that cannot be converted gives an empty cell.
std::string Utf8(const wxString& text) {
    return StringUtil::ToUtf8(text);
}

std::string Translated(const char* english) {
    return Utf8(wxGetTranslation(english));
}

// The translated report name ("/Name.html"); a translation that would leave the chosen
// folder or name no file falls back to the English name.
wxString ReportName(const char* english) {
    const wxString name = wxGetTranslation(english);
    const bool plain = name.length() > 1 && name[0] == '/' && name.find('/', 1) == wxString::npos &&
                       name != "/." && name != "/..";
    return plain ? name : StringUtil::FromUtf8(english);
}

// The selected records that exist, in selection order.
std::vector<const VqBase*> SelectedRecords(const ExportObj& order) {
    std::vector<const VqBase*> picked;
    if (order.records == nullptr) {
        return picked;
    }
    for (int32_t index : order.selection) {
        if (index >= 0 && static_cast<size_t>(index) < order.records->size()) {
            const VqBase* record = (*order.records)[static_cast<size_t>(index)];
            if (record != nullptr && record->IsAlive()) {
                picked.push_back(record);
            }
        }
    }
    return picked;
}

void WriteReport(const ExportObj& order, const std::vector<const char*>& columns,
                 const char* reportName, const char* title, const RowWriter& writeRows) {
    const std::vector<const VqBase*> records = SelectedRecords(order);
    if (records.empty()) {
        return;
    }
    std::vector<std::string> header;
    for (const char* column : columns) {
        header.push_back(Translated(column));
    }
    const std::string templatePath = Utf8(AppUtil::getInstallDirectory() + "/template.html");
    const std::string reportPath = Utf8(order.outputFolder + ReportName(reportName));
    GenerateHtml(templatePath.c_str(), reportPath.c_str(),
                 [&](DhArray& rows) {
                     rows.AddCells(true, header);
                     int n = 0;
                     for (const VqBase* record : records) {
                         writeRows(rows, *record, ++n);
                     }
                 },
                 title);
}

// The file name a copy gets: the last component of `name`; empty when nothing is left that
// could name a file inside the folder.
std::string LastComponent(const wxString& name) {
    std::string bytes = Utf8(name);
    const size_t slash = bytes.rfind('/');
    if (slash != std::string::npos) {
        bytes.erase(0, slash + 1);
    }
    if (bytes == "." || bytes == "..") {
        bytes.clear();
    }
    return bytes;
}

void CopyFiles(const ExportObj& order,
               const std::function<void(const VqBase&, wxString& path, wxString& name)>& fields) {
    const std::string folder = Utf8(order.outputFolder);
    for (const VqBase* record : SelectedRecords(order)) {
        wxString path;
        wxString name;
        fields(*record, path, name);
        const std::string fileName = LastComponent(name);
        if (fileName.empty()) {
            continue;
        }
        const std::string target = folder + "/" + fileName;
        ExportFile(Utf8(path).c_str(), target.c_str());
    }
}

}  // namespace

void DomainExport::ExportData(void* data) {
    ExportObj* order = static_cast<ExportObj*>(data);
    if (order == nullptr) {
        return;
    }
    // Without a chosen folder every path would start at the file-system root.
    const int32_t kind = order->outputFolder.empty() ? -1 : order->kind;
    switch (kind) {
        case CT_CALL_HISTORY:
            ExportCallHistory(order);
            break;
        case CT_CONTACT:
            ExportContacts(order);
            break;
        case CT_SMS:
            ExportMessages(order);
            break;
        case CT_NOTE:
            ExportNotes(order);
            break;
        case CT_SAFARI:
            ExportSafari(order);
            break;
        case CT_CALENDAR:
            ExportCalendar(order);
            break;
        case CT_REMINDER:
            ExportReminders(order);
            break;
        case CT_VOICE_MEMO:
            ExportVoiceMemos(order);
            break;
        case CT_SMS_ATTACHMENT:
        case CT_CAMERA_ROLL:
            ExportCameraRoll(order);
            break;
        case CT_PHOTO:
            ExportPhotos(order);
            break;
        default:
            break;
    }
    if (order->handler != nullptr) {
        order->handler->QueueEvent(new wxThreadEvent(wxEVT_THREAD, kExportFinishedId));
    }
    delete order;
}

void DomainExport::ExportCallHistory(ExportObj* order) {
    WriteReport(*order,
                {wxTRANSLATE("ID"), wxTRANSLATE("Name"), wxTRANSLATE("Phone Number"),
                 wxTRANSLATE("Date Time"), wxTRANSLATE("Type"), wxTRANSLATE("Duration")},
                wxTRANSLATE("/Call History.html"), "Call History",
                [](DhArray& rows, const VqBase& record, int n) {
                    const auto& call = static_cast<const CallHistory&>(record);
                    rows.AddCells(false, {std::to_string(n), Utf8(call.name), Utf8(call.address),
                                          Utf8(call.date), Utf8(call.type), Utf8(call.duration)});
                });
}

void DomainExport::ExportContacts(ExportObj* order) {
    WriteReport(
        *order,
        {wxTRANSLATE("ID"), wxTRANSLATE("Name"), wxTRANSLATE("Organization"),
         wxTRANSLATE("Department"), wxTRANSLATE("Note"), wxTRANSLATE("Birthday"),
         wxTRANSLATE("Job Title"), wxTRANSLATE("Nick Name"), wxTRANSLATE("Create Date"),
         wxTRANSLATE("Type"), wxTRANSLATE("Value")},
        wxTRANSLATE("/Contacts.html"), "Contacts", [](DhArray& rows, const VqBase& record, int n) {
            const auto& person = static_cast<const Contact&>(record);
            rows.AddCells(false, {std::to_string(n), Utf8(person.name), Utf8(person.organization),
                                  Utf8(person.department), Utf8(person.note), Utf8(person.birthday),
                                  Utf8(person.jobTitle), Utf8(person.nickName),
                                  Utf8(person.creationDate), "-", "-"});
            for (const Contact::Property& property : person.properties) {
                rows.AddCells(false, {"", "", "", "", "", "", "", "", "", Utf8(property.first),
                                      Utf8(property.second)});
            }
        });
}

void DomainExport::ExportMessages(ExportObj* order) {
    WriteReport(*order,
                {wxTRANSLATE("ID"), wxTRANSLATE("Name"), wxTRANSLATE("Phone Number"),
                 wxTRANSLATE("Message"), wxTRANSLATE("Date Time"), wxTRANSLATE("Type"),
                 wxTRANSLATE("Text")},
                wxTRANSLATE("/Messages.html"), "Messages",
                [](DhArray& rows, const VqBase& record, int n) {
                    const auto& chat = static_cast<const Sms&>(record);
                    rows.AddCells(false, {std::to_string(n), Utf8(chat.another), Utf8(chat.phone),
                                          "->", "-", "-", "-"});
                    for (const std::unique_ptr<Message>& message : chat.messages) {
                        rows.AddCells(
                            false, {"", "", "", "->", Utf8(message->date),
                                    message->type != 0 ? "Sent" : "Received", Utf8(message->text)});
                    }
                });
}

void DomainExport::ExportNotes(ExportObj* order) {
    WriteReport(
        *order,
        {wxTRANSLATE("ID"), wxTRANSLATE("Date Time"), wxTRANSLATE("Title"),
         wxTRANSLATE("Contents")},
        wxTRANSLATE("/Notes.html"), "Notes", [](DhArray& rows, const VqBase& record, int n) {
            const auto& note = static_cast<const Note&>(record);
            const wxString& date = note.createDate.empty() ? note.modifyDate : note.createDate;
            rows.AddCells(false,
                          {std::to_string(n), Utf8(date), Utf8(note.title), Utf8(note.body)});
        });
}

void DomainExport::ExportSafari(ExportObj* order) {
    WriteReport(
        *order, {wxTRANSLATE("ID"), wxTRANSLATE("Title"), wxTRANSLATE("Type"), wxTRANSLATE("Url")},
        wxTRANSLATE("/Safari.html"), "Safari", [](DhArray& rows, const VqBase& record, int n) {
            const auto& page = static_cast<const SafariHistory&>(record);
            rows.AddCells(false,
                          {std::to_string(n), Utf8(page.title), Utf8(page.type), Utf8(page.url)});
        });
}

void DomainExport::ExportCalendar(ExportObj* order) {
    WriteReport(
        *order,
        {wxTRANSLATE("ID"), wxTRANSLATE("Title"), wxTRANSLATE("Location"),
         wxTRANSLATE("Description"), wxTRANSLATE("Url"), wxTRANSLATE("Start Date Time"),
         wxTRANSLATE("End Date Time"), wxTRANSLATE("Area"), wxTRANSLATE("All Day")},
        wxTRANSLATE("/Calendar.html"), "Calendar", [](DhArray& rows, const VqBase& record, int n) {
            const auto& event = static_cast<const Calendar&>(record);
            rows.AddCells(false, {std::to_string(n), Utf8(event.title), Utf8(event.location),
                                  Utf8(event.description), Utf8(event.url), Utf8(event.startDate),
                                  Utf8(event.endDate), Utf8(event.area), Utf8(event.allDay)});
        });
}

void DomainExport::ExportReminders(ExportObj* order) {
    WriteReport(*order,
                {wxTRANSLATE("ID"), wxTRANSLATE("Title"), wxTRANSLATE("Location"),
                 wxTRANSLATE("Description"), wxTRANSLATE("Status"), wxTRANSLATE("Start Date Time"),
                 wxTRANSLATE("Area")},
                wxTRANSLATE("/Reminders.html"), "Reminders",
                [](DhArray& rows, const VqBase& record, int n) {
                    const auto& reminder = static_cast<const Calendar&>(record);
                    rows.AddCells(false,
                                  {std::to_string(n), Utf8(reminder.title), Utf8(reminder.location),
                                   Utf8(reminder.description), Utf8(reminder.status),
                                   Utf8(reminder.startDate), Utf8(reminder.area)});
                });
}

void DomainExport::ExportVoiceMemos(ExportObj* order) {
    CopyFiles(*order, [](const VqBase& record, wxString& path, wxString& name) {
        const auto& memo = static_cast<const VoiceMemos&>(record);
        path = memo.path;
        name = memo.name;
    });
}

void DomainExport::ExportCameraRoll(ExportObj* order) {
    CopyFiles(*order, [](const VqBase& record, wxString& path, wxString& name) {
        const auto& picture = static_cast<const Photo&>(record);
        path = picture.path;
        name = picture.fileName;
    });
}

void DomainExport::ExportPhotos(ExportObj* order) {
    ExportCameraRoll(order);
}
