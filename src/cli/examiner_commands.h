/*
 * The commands that work on a backup's files rather than its content kinds: files (list
 * every file of the manifest), extract (copy files out by identifier, domain or pattern)
 * and decrypt (a plain copy of a protected backup). Registers them with the command line
 * and runs the one that was given.
 */
#ifndef KELVANE_EXAMINER_COMMANDS_H
#define KELVANE_EXAMINER_COMMANDS_H

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/backup_options.h"
#include "cli/exit_status.h"

namespace CLI {
class App;
}
class BackupCatalogue;

class ExaminerCommands {
  public:
    // addBackupOptions adds BACKUP and the options of every command that reads one.
    void Add(CLI::App& app, const std::function<void(CLI::App*)>& addBackupOptions);

    // Whether one of these commands was given.
    bool Parsed() const;

    ExitStatus Run(BackupCatalogue& catalogue, const BackupOptions& options,
                   std::ostream& out) const;

  private:
    CLI::App* files_ = nullptr;
    CLI::App* extract_ = nullptr;
    CLI::App* decrypt_ = nullptr;
    std::string domain_;
    std::vector<std::string> globs_;
    std::vector<std::string> fileIds_;
    std::string folder_;
    bool json_ = false;
    bool csv_ = false;
};

#endif
