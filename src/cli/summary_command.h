/*
 * kelvane-cli summary BACKUP: every kind with the counts the program's tree shows for
 * each (conversations for messages), its live items and its deleted ones, one
 * "kind<TAB>count<TAB>deleted" line per kind in content-type order, or with --json one
 * object with the backup and each kind's counts and status. Every kind that could not be
 * read is named on standard error and ends it with kExitFailures.
 */
#ifndef KELVANE_SUMMARY_COMMAND_H
#define KELVANE_SUMMARY_COMMAND_H

#include <ostream>

#include "cli/backup_options.h"
#include "cli/exit_status.h"
#include "cli/output_options.h"

class BackupCatalogue;

class SummaryCommand {
  public:
    SummaryCommand(BackupCatalogue& catalogue, const BackupOptions& options,
                   const OutputOptions& output);

    ExitStatus Run(std::ostream& out) const;

  private:
    BackupCatalogue& catalogue_;
    const BackupOptions& options_;
    const OutputOptions& output_;
};

#endif
