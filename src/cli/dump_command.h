/*
 * kelvane-cli dump BACKUP KIND: one kind's content list in JSON (the default), CSV, vCard
 * (contacts) or iCalendar (calendar, reminders), on standard output (also for --output -)
 * or into --output FILE, which is replaced only once the dump is complete; with --deleted
 * the kind's deleted items instead, with --with-deleted the live items and then the
 * deleted ones. A kind that the library could not read is written as far as it was read,
 * named on standard error, and ends the command with kExitFailures.
 */
#ifndef KELVANE_DUMP_COMMAND_H
#define KELVANE_DUMP_COMMAND_H

#include <plist/plist.h>

#include <ostream>
#include <string>

#include "cli/backup_options.h"
#include "cli/content_list_dumper.h"
#include "cli/exit_status.h"
#include "cli/output_options.h"

class BackupCatalogue;
struct BackupDevice;

class DumpCommand {
  public:
    // file: --output; "" or "-" for standard output.
    DumpCommand(BackupCatalogue& catalogue, const BackupOptions& options,
                const OutputOptions& output, std::string kind, std::string format,
                std::string file);

    ExitStatus Run(std::ostream& out) const;

    // The kinds' command-line names from the kind table, comma-separated.
    static std::string KindNames();

  private:
    // Streams the kind's records into out (a file, when one was named) as the library
    // makes them, so no list is kept.
    ExitStatus WriteList(BackupDevice* backup, const KindDescriptor& kind,
                         ContentListDumper::Format format, const ContentListDumper::Options& how,
                         std::ostream& out) const;
    void StreamList(BackupDevice* backup, const KindDescriptor& kind,
                    ContentListDumper::Format format, const ContentListDumper::Options& how,
                    std::ostream& out) const;

    BackupCatalogue& catalogue_;
    const BackupOptions& options_;
    const OutputOptions& output_;
    std::string kind_;
    std::string format_;
    std::string file_;
};

#endif
