/*
 * What one export did, made by the export thread and handed to the content browser with
 * the finish event, which shows it to the user: how many items went where, or what kept
 * them from going there. Texts are not translated here; the browser words the message on
 * the GUI thread.
 */
#ifndef KELVANE_EXPORT_RESULT_H
#define KELVANE_EXPORT_RESULT_H

#include <wx/string.h>

#include <cstddef>
#include <cstdint>

class ExportResult {
  public:
    enum Failure {
        kNoFailure,
        kFolderNotWritable,  // the chosen folder refuses new files
        kDiskFull,           // the disk (or the user's quota) has no room left
        kSourceMissing,      // a file named by the backup is not in it or cannot be read
        kNoFreeName,         // every numbered variant of the name is taken
        kWriteError,         // any other read or write failure
    };

    int32_t kind = -1;
    wxString folder;       // the chosen folder
    wxString report;       // the report's file name (text kinds), empty when none was written
    size_t selected = 0;   // checked items of the order
    size_t written = 0;    // items in the report, or files copied
    size_t notCopied = 0;  // media kinds: files that were not copied
    Failure failure = kNoFailure;  // the cause of the report's failure or of the first copy
                                   // that failed
    bool stopped = false;          // the program asked the export to stop before its end
};

#endif
