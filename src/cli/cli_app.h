/*
 * kelvane-cli's command line: the commands list, summary, dump, export and schema, their
 * options, --help with examples for each and --version (CLI11), and the exit status of the
 * run. Results go to standard output
 * only; messages and progress go to standard error.
 */
#ifndef KELVANE_CLI_APP_H
#define KELVANE_CLI_APP_H

#include <ostream>
#include <string>
#include <vector>

#include "cli/backup_options.h"
#include "cli/examiner_commands.h"
#include "cli/exit_status.h"
#include "cli/export_command.h"
#include "cli/output_options.h"

class BackupCatalogue;

class CliApp {
  public:
    // perUserFolder: where the program keeps its remembered folders ("" for none).
    explicit CliApp(std::string perUserFolder);

    // Parses the arguments and runs the command; the exit status.
    int Run(int argc, char** argv, std::ostream& out);

    // The program's per-user folder, as the window program computes it.
    static std::string DefaultPerUserFolder();

  private:
    ExitStatus RunList(std::ostream& out) const;

    std::string perUserFolder_;
    BackupOptions options_;
    OutputOptions output_;
    std::string kind_;
    std::string format_ = "json";
    std::string outputFile_;
    std::string exportFolder_;
    std::vector<std::string> exportKinds_;
    std::string databaseFile_;
    std::string table_;
    MessageExportOptions messageExport_;
    bool heicAsJpeg_ = false;
    bool exportDeleted_ = false;
    bool dumpDeleted_ = false;
    bool dumpWithDeleted_ = false;
    ExaminerCommands examiner_;
};

#endif
