/*
 * kelvane-cli dump BACKUP KIND: one kind's content list in JSON (the default), CSV, vCard
 * (contacts) or iCalendar (calendar, reminders), on standard output or into --output FILE,
 * which is replaced only once the dump is complete.
 */
#ifndef KELVANE_DUMP_COMMAND_H
#define KELVANE_DUMP_COMMAND_H

#include <ostream>
#include <string>

#include "cli/backup_options.h"
#include "cli/exit_status.h"

class BackupCatalogue;

class DumpCommand {
  public:
    DumpCommand(BackupCatalogue& catalogue, const BackupOptions& options, std::string kind,
                std::string format, std::string output);

    ExitStatus Run(std::ostream& out) const;

    // The kinds' command-line names from the kind table, comma-separated.
    static std::string KindNames();

  private:
    BackupCatalogue& catalogue_;
    const BackupOptions& options_;
    std::string kind_;
    std::string format_;
    std::string output_;
};

#endif
