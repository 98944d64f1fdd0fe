/*
 * kelvane-cli decrypt BACKUP --to DIR: a plain copy of a protected backup that other tools
 * and Kelvane itself read as an unprotected one: Info.plist and Status.plist as they are,
 * Manifest.plist saying IsEncrypted false without the keybag and manifest key, the
 * manifest in plaintext (Manifest.db readable by any SQLite reader, or the Manifest.mbdb),
 * and every file decrypted into its hashed place, cut to its recorded size. DIR must be
 * new or empty and lie outside the backup; nothing is written into the backup. A bar on a
 * terminal shows the files' progress.
 */
#ifndef KELVANE_DECRYPT_COMMAND_H
#define KELVANE_DECRYPT_COMMAND_H

#include <string>

#include "cli/backup_options.h"
#include "cli/exit_status.h"
#include "service/service.h"

class BackupCatalogue;
class SafeTree;

class DecryptCommand {
  public:
    DecryptCommand(BackupCatalogue& catalogue, const BackupOptions& options, std::string folder);

    ExitStatus Run() const;

  private:
    // Whether folder may receive the copy: empty or missing, and not inside the backup.
    bool UsableFolder(const BackupDevice* backup, std::string* error) const;
    bool WriteProperties(const BackupDevice* backup, SafeTree& tree) const;
    size_t WriteFiles(BackupDevice* backup, SafeTree& tree) const;

    BackupCatalogue& catalogue_;
    const BackupOptions& options_;
    std::string folder_;
};

#endif
