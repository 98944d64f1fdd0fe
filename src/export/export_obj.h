/*
 * One export order: what the content browser hands to the export thread for one press of
 * Recover. The browser fills it and owns it until the export starts; from then on the
 * export thread owns it and deletes it when it is done. The records it points to belong to
 * the device and stay alive for the program's run; the export only reads them.
 */
#ifndef KELVANE_EXPORT_OBJ_H
#define KELVANE_EXPORT_OBJ_H

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bridge/data_words.h"
#include "bridge/record_list.h"
#include "export/conversation_words.h"
#include "export/deleted_words.h"

class BackupFileIndex;
class ExportManifest;
class wxEvtHandler;
class wxGrid;

class ExportObj {
  public:
    wxEvtHandler* handler = nullptr;  // not owned; receives the finish event
    wxGrid* grid = nullptr;           // not owned; the grid the selection came from
    RecordList* records = nullptr;    // not owned; the records of the kind on show
    wxString outputFolder;            // the chosen folder, without a trailing "/"
    int32_t kind = -1;                // iDeviceContentType of the kind on show
    std::vector<int32_t> selection;   // indices into records, in grid order
    int32_t hiddenChecked = 0;        // of these, the ones the grid's search hides
    DataWords words;                  // the data words of the interface language, taken
                                      // on the GUI thread when the order was made
    bool heicAsJpeg = false;          // pictures: also write a JPEG copy of each HEIC
    bool folderPerKind = false;       // copies go into a folder named after their kind
    // Not owned; when set, the backup's manifest records, for the domain, device path,
    // identifier and recorded time of each copy.
    const BackupFileIndex* files = nullptr;
    // Not owned; when set, the conversations (messages records): attachments take the time
    // their message was sent and, in a folder per kind, their conversation's folder.
    const RecordList* conversations = nullptr;
    // Not owned; when set, the export adds what it wrote and the caller writes it out;
    // otherwise the export writes a manifest of its own into the folder when it is done.
    ExportManifest* manifest = nullptr;
    // Not owned; when set, one line per report or file copy that failed (the command-line
    // tool names them; the window's Recover reports nothing).
    std::vector<std::string>* failures = nullptr;
    // When set, called on the export's thread after each file copy with (done, total).
    std::function<void(size_t, size_t)> progress;
    // Texts of the interface language, translated on the GUI thread before the export
    // starts (a language switch may replace the catalogue while the export runs): the
    // report's column titles and title in UTF-8 and its file name ("/Name.html"). Left
    // empty, the export translates them itself.
    std::vector<std::string> columnTitles;
    wxString reportName;
    // Deleted items among records: from liveCount on, records[liveCount + i] was found
    // where (*deletedFrom)[i] says, in the library's words (not owned; null: none is
    // deleted). A message's own mark is its deletedFrom. A report that holds any deleted
    // item gives them a column of their own, in these words (translated with the titles).
    const std::vector<std::string>* deletedFrom = nullptr;
    size_t liveCount = 0;
    DeletedWords deletedWords;
    // The report's note of the zone its times are in (ZoneText::Said, UTF-8); left empty,
    // the export says it itself.
    std::string zoneText;
    std::string reportTitle;

    // Messages only: the one table report, a page per conversation (HTML, with an index
    // page and the attachments beside), or a plain-text file per conversation.
    enum class MessagesAs { kTable, kPages, kText };
    MessagesAs messagesAs = MessagesAs::kTable;
    // Messages only: the dates kept, as the library writes them ("YYYY-MM-DD hh:mm:ss");
    // since keeps dates from it on, until those up to it (a date alone: to that day's end).
    // Empty: no bound.
    wxString since;
    wxString until;
    // The texts of the pages and plain-text files, translated with the column titles.
    ConversationWords pageWords;
};

#endif
