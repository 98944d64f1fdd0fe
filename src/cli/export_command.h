/*
 * kelvane-cli export BACKUP --to DIR [KIND...]: what Recover does in the program, for every
 * item of the named kinds (all kinds when none is named): the same HTML reports and file
 * copies, each kind's copies in a folder of its own ("Camera Roll/", "Voice Memos/" ...)
 * under the names and times they had on the device, and the manifest of what was written
 * (manifest.csv, manifest.json, manifest.sha256) beside them. A copy already in DIR with
 * the same bytes is not copied again. A report or copy that fails is named on standard
 * error and counted, a kind that could not be read is named, and either ends the command
 * with kExitFailures. Messages may also be written as a page or a text file per
 * conversation, for some dates and some conversations only. With the deleted items, each
 * kind's deleted items follow its live ones in its reports and copies.
 */
#ifndef KELVANE_EXPORT_COMMAND_H
#define KELVANE_EXPORT_COMMAND_H

#include <string>
#include <vector>

#include "bridge/record_list.h"
#include "cli/backup_options.h"
#include "cli/exit_status.h"

class BackupCatalogue;
struct KindDescriptor;

// --messages-as html|txt|table, --since DATE, --until DATE, --conversation ID...
struct MessageExportOptions {
    std::string as = "table";
    std::string since;  // "YYYY-MM-DD" or "YYYY-MM-DD hh:mm:ss"; empty: no bound
    std::string until;
    std::vector<std::string> conversations;  // ids; empty: every conversation
};

class ExportCommand {
  public:
    // heicAsJpeg: also write an upright JPEG copy of each HEIC picture, as the window's
    // option does; withDeleted: the deleted items too.
    ExportCommand(BackupCatalogue& catalogue, const BackupOptions& options, std::string folder,
                  std::vector<std::string> kinds, MessageExportOptions messages = {},
                  bool heicAsJpeg = false, bool withDeleted = false);

    // Whether text is a date of the form --since and --until take.
    static bool IsDate(const std::string& text);

    ExitStatus Run() const;

  private:
    // The kinds to export, in content-type order; false (message on stderr) for a name that
    // is no kind.
    bool Kinds(std::vector<const KindDescriptor*>* kinds) const;
    // The records of the named conversations (every record when none is named); false
    // (message on stderr) for an id that no conversation has.
    bool Conversations(const RecordList& records, std::vector<int32_t>* selection) const;

    BackupCatalogue& catalogue_;
    const BackupOptions& options_;
    std::string folder_;
    std::vector<std::string> kinds_;
    MessageExportOptions messages_;
    bool heicAsJpeg_;
    bool withDeleted_;
};

#endif
