#include "cli/cli_app.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/backup_catalogue.h"
#include "cli/list_command.h"
#include "common/platform.h"
#include "common/string_util.h"

namespace {

const char kDescription[] =
    "Reads the local backups of iOS devices: lists them, counts what each holds, dumps one "
    "kind as JSON, CSV, vCard or iCalendar, and recovers kinds into a folder.\n"
    "Exit status: 0 done, 1 usage error, 2 backup or kind not found, 3 wrong password, "
    "4 finished with failures.";

void AddRootOption(CLI::App* command, BackupOptions* options) {
    command
        ->add_option("--root", options->roots,
                     "Read the backups of this folder (a backup root, such as the folder given "
                     "to idevicebackup2, or one backup); repeatable. Without it: the default "
                     "backup root and the folders the program remembers")
        ->type_name("DIR");
}

}  // namespace

CliApp::CliApp(std::string perUserFolder) : perUserFolder_(std::move(perUserFolder)) {}

std::string CliApp::DefaultPerUserFolder() {
    const wxString base = Platform::UserDataDirectory();
    if (base.empty()) return std::string();
    return StringUtil::ToUtf8(base + "/" + Platform::ApplicationIdentifier());
}

int CliApp::Run(int argc, char** argv, std::ostream& out) {
    CLI::App app(kDescription, "kelvane-cli");
    app.require_subcommand(1);

    CLI::App* list = app.add_subcommand("list", "List the backups, numbered for BACKUP");
    AddRootOption(list, &options_);
    list->add_flag("--json", json_, "Write the list as a JSON array");
    list->add_flag("-q,--quiet", options_.quiet, "Report no progress");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? kExitDone : kExitUsage;
    }
    if (list->parsed()) return RunList(out);
    return kExitUsage;
}

ExitStatus CliApp::RunList(std::ostream& out) const {
    BackupCatalogue catalogue;
    catalogue.Read(options_.roots, perUserFolder_);
    return ListCommand(catalogue, json_).Run(out);
}
