#include "cli/cli_app.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/backup_catalogue.h"
#include "cli/dump_command.h"
#include "cli/export_command.h"
#include "cli/interface_description.h"
#include "cli/list_command.h"
#include "cli/recover_db_command.h"
#include "cli/summary_command.h"
#include "common/platform.h"
#include "common/string_util.h"

namespace {

const char kDescription[] =
    "Reads the local backups of iOS devices: lists them, counts what each holds, dumps one "
    "kind as JSON, CSV, vCard or iCalendar, recovers kinds into a folder, lists and extracts "
    "any file of a backup and decrypts a protected backup into a plain one.\n"
    "Exit status: 0 done, 1 usage error, 2 backup or kind not found, 3 wrong password, "
    "4 finished with failures.\n"
    "Example: kelvane-cli recover-db sms.db --table message --format csv -o deleted.csv";

void AddRootOption(CLI::App* command, BackupOptions* options) {
    command
        ->add_option("--root", options->roots,
                     "Read the backups of this folder (a backup root, such as the folder given "
                     "to idevicebackup2, or one backup); repeatable. Without it: the default "
                     "backup root and the folders the program remembers")
        ->type_name("DIR");
}

// The options of the commands that read one backup.
void AddBackupOptions(CLI::App* command, BackupOptions* options) {
    command
        ->add_option("BACKUP", options->backup,
                     "The backup: its number or folder name from \"kelvane-cli list\", or the "
                     "path of a backup folder")
        ->required();
    AddRootOption(command, options);
    command
        ->add_option("--password-file", options->passwordFile,
                     "Read a protected backup's password from the first line of FILE")
        ->type_name("FILE");
    command->add_flag("--password-stdin", options->passwordStdin,
                      "Read a protected backup's password from the first line of standard input");
    command->add_flag("-q,--quiet", options->quiet, "Report no progress");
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
    app.set_version_flag("--version", "kelvane-cli " KELVANE_VERSION, "Print the version and exit");

    CLI::App* list = app.add_subcommand("list", "List the backups, numbered for BACKUP");
    AddRootOption(list, &options_);
    list->add_flag("--json", json_, "Write the list as a JSON array");
    list->add_flag("-q,--quiet", options_.quiet, "Report no progress");

    CLI::App* summary = app.add_subcommand("summary",
                                           "Count what a backup holds, kind by kind (conversations "
                                           "for messages)");
    AddBackupOptions(summary, &options_);

    CLI::App* dump = app.add_subcommand(
        "dump", "Write the content list of one kind: " + DumpCommand::KindNames());
    AddBackupOptions(dump, &options_);
    dump->add_option("KIND", kind_, "The kind to dump")->required();
    dump->add_option("--format", format_,
                     "json (the default; the content list's own keys), csv (a header row, one "
                     "row per record; per message for messages), vcf (vCard 4.0, contacts) or "
                     "ics (iCalendar, calendar and reminders)")
        ->type_name("FORMAT");
    dump->add_option("-o,--output", output_, "Write into FILE instead of standard output")
        ->type_name("FILE");

    CLI::App* recover = app.add_subcommand(
        "export",
        "Recover every item of the named kinds (all kinds when none is named) into "
        "a folder, as the program's Recover does: HTML reports, and file copies in a folder "
        "per kind with their device names and times; manifest.csv, manifest.json and "
        "manifest.sha256 list every copy with its SHA-256");
    AddBackupOptions(recover, &options_);
    recover->add_option("--to", exportFolder_, "The folder to recover into (created if missing)")
        ->required()
        ->type_name("DIR");
    recover->add_option("KIND", exportKinds_, "The kinds to recover");
    recover
        ->add_option("--messages-as", messageExport_.as,
                     "Messages as one table report (table, the default), a page per "
                     "conversation with its pictures and an index page (html), or a text file "
                     "per conversation (txt)")
        ->type_name("FORM");
    recover
        ->add_option("--since", messageExport_.since,
                     "Messages from this date on (YYYY-MM-DD or \"YYYY-MM-DD hh:mm:ss\")")
        ->type_name("DATE");
    recover->add_option("--until", messageExport_.until, "Messages up to this date")
        ->type_name("DATE");
    recover
        ->add_option("--conversation", messageExport_.conversations,
                     "Only this conversation (its id, as \"dump BACKUP messages\" writes it); "
                     "repeatable")
        ->type_name("ID");
    recover->add_flag("--heic-jpeg", heicAsJpeg_,
                      "Also save each HEIC picture as an upright JPEG beside its copy");
    examiner_.Add(app, [this](CLI::App* command) { AddBackupOptions(command, &options_); });

    CLI::App* recoverDb = app.add_subcommand(
        "recover-db",
        "Write the deleted and overwritten records still lying in one SQLite database (any "
        "file; its -wal and -journal are read too, nothing is written): table, rowid, values, "
        "where each lay (freeblock, unallocated, free-page, overflow, wal, journal) and its "
        "page. Example: kelvane-cli recover-db sms.db --table message");
    recoverDb->add_option("FILE", databaseFile_, "The database file")->required();
    recoverDb
        ->add_option("--format", format_,
                     "json (the default: one object per record, rowid null when unknown, blobs "
                     "as {\"blob\": hex}) or csv (table, rowid, source, page, then the values; "
                     "no header row)")
        ->type_name("FORMAT");
    recoverDb->add_option("--table", table_, "Only the records of this table")->type_name("NAME");
    recoverDb->add_option("-o,--output", output_, "Write into FILE instead of standard output")
        ->type_name("FILE");

    // Hidden: the build makes the manual page and the shell completions from its output.
    CLI::App* describe = app.add_subcommand("describe-interface")->group("");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? kExitDone : kExitUsage;
    }
    if (list->parsed()) return RunList(out);
    if (recoverDb->parsed())
        return RecoverDbCommand(databaseFile_, format_, table_, output_).Run(out);
    if (describe->parsed()) {
        out << InterfaceDescription::Describe(app).dump(2) << "\n";
        return kExitDone;
    }
    BackupCatalogue catalogue;
    catalogue.Read(options_.roots, perUserFolder_);
    if (summary->parsed()) return SummaryCommand(catalogue, options_).Run(out);
    if (dump->parsed()) return DumpCommand(catalogue, options_, kind_, format_, output_).Run(out);
    if (examiner_.Parsed()) return examiner_.Run(catalogue, options_, out);
    return ExportCommand(catalogue, options_, exportFolder_, exportKinds_, messageExport_,
                         heicAsJpeg_)
        .Run();
}

ExitStatus CliApp::RunList(std::ostream& out) const {
    BackupCatalogue catalogue;
    catalogue.Read(options_.roots, perUserFolder_);
    if (catalogue.backups().empty()) std::cerr << "kelvane-cli: no backup found\n";
    return ListCommand(catalogue, json_).Run(out);
}
