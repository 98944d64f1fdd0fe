/*
 * kelvane-cli export BACKUP --to DIR [KIND...]: what Recover does in the program, for every
 * item of the named kinds (all kinds when none is named): the same HTML reports, the same
 * file copies, the same names and the same care for files already in DIR. A report or copy
 * that fails is named on standard error and counted, a kind that could not be read is
 * named, and either ends the command with kExitFailures.
 */
#ifndef KELVANE_EXPORT_COMMAND_H
#define KELVANE_EXPORT_COMMAND_H

#include <string>
#include <vector>

#include "cli/backup_options.h"
#include "cli/exit_status.h"

class BackupCatalogue;
struct KindDescriptor;

class ExportCommand {
  public:
    ExportCommand(BackupCatalogue& catalogue, const BackupOptions& options, std::string folder,
                  std::vector<std::string> kinds);

    ExitStatus Run() const;

  private:
    // The kinds to export, in content-type order; false (message on stderr) for a name that
    // is no kind.
    bool Kinds(std::vector<const KindDescriptor*>* kinds) const;

    BackupCatalogue& catalogue_;
    const BackupOptions& options_;
    std::string folder_;
    std::vector<std::string> kinds_;
};

#endif
