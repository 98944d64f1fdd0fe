/*
 * kelvane-cli summary BACKUP: every kind with the count the program's tree shows for
 * each (conversations for messages), one "kind<TAB>count" line per kind in content-type
 * order, or with --json one object with the backup and each kind's count and status. Every
 * kind that could not be read is named on standard error and ends it with kExitFailures.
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
