/*
 * kelvane-cli export BACKUP --to DIR [KIND...]: what Recover does in the program, for every
 * item of the named kinds (all kinds when none is named): the same HTML reports and file
 * copies, each kind's copies in a folder of its own ("Camera Roll/", "Voice Memos/" ...)
 * under the names and times they had on the device, and the manifest of what was written
 * (manifest.csv, manifest.json, manifest.sha256) beside them. A copy already in DIR with
 * the same bytes is not copied again. A report or copy that fails is named on standard
 * error and the command ends with kExitFailures.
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
    // heicAsJpeg: also write an upright JPEG copy of each HEIC picture, as the window's
    // option does.
    ExportCommand(BackupCatalogue& catalogue, const BackupOptions& options, std::string folder,
                  std::vector<std::string> kinds, bool heicAsJpeg = false);

    ExitStatus Run() const;

  private:
    // The kinds to export, in content-type order; false (message on stderr) for a name that
    // is no kind.
    bool Kinds(std::vector<const KindDescriptor*>* kinds) const;

    BackupCatalogue& catalogue_;
    const BackupOptions& options_;
    std::string folder_;
    std::vector<std::string> kinds_;
    bool heicAsJpeg_;
};

#endif
