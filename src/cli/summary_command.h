/*
 * kelvane-cli summary BACKUP: every kind with the count the program's tree shows for
 * each (conversations for messages), one "kind<TAB>count" line per kind in content-type
 * order.
 */
#ifndef KELVANE_SUMMARY_COMMAND_H
#define KELVANE_SUMMARY_COMMAND_H

#include <ostream>

#include "cli/backup_options.h"
#include "cli/exit_status.h"

class BackupCatalogue;

class SummaryCommand {
  public:
    SummaryCommand(BackupCatalogue& catalogue, const BackupOptions& options);

    ExitStatus Run(std::ostream& out) const;

  private:
    BackupCatalogue& catalogue_;
    const BackupOptions& options_;
};

#endif
