/*
 * kelvane-cli extract BACKUP --to DIR: files of a backup by identifier, domain or path
 * pattern (every file when none is given), decrypted for a protected backup, laid out as
 * DIR/<domain>/<path> with the recorded modification times. Folder records become
 * folders; links are not planted. Names are made safe inside DIR and nothing already in
 * DIR is replaced or followed (see SafeTree). Standard output gets one line per file
 * written, its path inside DIR.
 */
#ifndef KELVANE_EXTRACT_COMMAND_H
#define KELVANE_EXTRACT_COMMAND_H

#include <ostream>
#include <string>
#include <vector>

#include "cli/backup_options.h"
#include "cli/exit_status.h"

class BackupCatalogue;

class ExtractCommand {
  public:
    ExtractCommand(BackupCatalogue& catalogue, const BackupOptions& options, std::string folder,
                   std::string domain, std::vector<std::string> globs,
                   std::vector<std::string> fileIds);

    ExitStatus Run(std::ostream& out) const;

  private:
    BackupCatalogue& catalogue_;
    const BackupOptions& options_;
    std::string folder_;
    std::string domain_;
    std::vector<std::string> globs_;
    std::vector<std::string> fileIds_;
};

#endif
