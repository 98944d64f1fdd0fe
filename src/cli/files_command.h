/*
 * kelvane-cli files BACKUP: every file of a backup as its manifest records it, whatever
 * kind it belongs to, optionally of one domain and matching path patterns. Text lines by
 * default (identifier, kind, size, time, domain and path, tab-separated, control
 * characters written as %XX), or JSON (the library's keys) or CSV (a header row of them).
 */
#ifndef KELVANE_FILES_COMMAND_H
#define KELVANE_FILES_COMMAND_H

#include <ostream>
#include <string>
#include <vector>

#include "cli/backup_options.h"
#include "cli/exit_status.h"

class BackupCatalogue;

class FilesCommand {
  public:
    enum class Format { Text, Json, Csv };

    FilesCommand(BackupCatalogue& catalogue, const BackupOptions& options, std::string domain,
                 std::vector<std::string> globs, Format format);

    ExitStatus Run(std::ostream& out) const;

  private:
    BackupCatalogue& catalogue_;
    const BackupOptions& options_;
    std::string domain_;
    std::vector<std::string> globs_;
    Format format_;
};

#endif
