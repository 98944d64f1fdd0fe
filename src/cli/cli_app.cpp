#include "cli/cli_app.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <cstring>
#include <iostream>

#include "cli/backup_catalogue.h"
#include "cli/date_zone.h"
#include "cli/dump_command.h"
#include "cli/export_command.h"
#include "cli/interface_description.h"
#include "cli/list_command.h"
#include "cli/record_schema.h"
#include "cli/recover_db_command.h"
#include "cli/summary_command.h"
#include "common/platform.h"
#include "common/string_util.h"

namespace {

const char kDescription[] =
    "Reads the local backups of iOS devices: lists them, counts what each holds, dumps one "
    "kind as JSON, CSV, vCard or iCalendar, recovers kinds into a folder, lists and extracts "
    "any file of a backup, decrypts a protected backup into a plain one, and prints the JSON "
    "Schema of the records.\n"
    "Exit status: 0 done, 1 usage error, 2 backup, folder or kind not found, 3 wrong password, "
    "4 finished with failures (a kind that could not be read, a file that could not be "
    "copied; each named on standard error).";

const char kMainExamples[] =
    "Examples:\n"
    "  kelvane-cli list\n"
    "  kelvane-cli summary 1\n"
    "  kelvane-cli dump 1 messages --format csv --tz Europe/Berlin -o messages.csv\n"
    "  kelvane-cli export 1 --to ~/recovered notes photos\n"
    "  kelvane-cli schema\n"
    "  kelvane-cli recover-db sms.db --table message --format csv -o deleted.csv\n"
    "Run \"kelvane-cli COMMAND --help\" for the options of one command.";

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsCommand(const CLI::App& app, const char* word) {
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
        if (command->get_name() == word) return true;
    }
    return false;
}

// CLI11 answers a word that is no command, or an option before the command, with "a
// subcommand is required"; the word itself is what the user needs to hear about.
bool UnknownWordBeforeCommand(const CLI::App& app, int argc, char** argv, std::string* message) {
    for (int i = 1; i < argc; ++i) {
        const char* word = argv[i];
        if (std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0 ||
            std::strcmp(word, "--version") == 0)
            return false;
        if (word[0] == '-') {
            *message = std::string("unknown option ") + word;
            return true;
        }
        if (IsCommand(app, word)) return false;
        *message = std::string("unknown command ") + word + "; the commands are list, summary, " +
                   "dump, export, schema, files, extract, decrypt and recover-db";
        return true;
    }
    return false;
}

void AddRootOption(CLI::App* command, BackupOptions* options) {
    command
        ->add_option("--root", options->roots,
                     "Read the backups of this folder (a backup root, such as the folder given "
                     "to idevicebackup2, or one backup); one folder per --root, repeat it for "
                     "more. Without it: the default backup root and the folders the program "
                     "remembers")
        ->type_name("DIR")
        ->allow_extra_args(false);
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
                     "Read a protected backup's password from the first line of FILE (at most "
                     "1 MiB)")
        ->type_name("FILE");
    command->add_flag("--password-stdin", options->passwordStdin,
                      "Read a protected backup's password from the first line of standard input "
                      "(at most 1 MiB)");
    command->add_flag("-q,--quiet", options->quiet, "Report no progress");
}

void AddZoneOptions(CLI::App* command, OutputOptions* output) {
    CLI::Option* utc = command->add_flag(
        "--utc", output->utc,
        "Give dates in UTC: JSON and CSV as \"2024-11-10T15:20:00Z\", iCalendar without "
        "zone definitions (by default each item's own zone, TZID and VTIMEZONE)");
    command
        ->add_option("--tz", output->zone,
                     "JSON and CSV: give dates in ZONE of the time-zone database "
                     "(\"Europe/Berlin\"). Without --utc or --tz: in the user's own zone (TZ). "
                     "Dates carry their offset (\"2024-11-10T16:20:00+01:00\"); all-day items "
                     "are days (\"2024-11-29\") and floating ones wall-clock times without an "
                     "offset, the same in every zone")
        ->type_name("ZONE")
        ->excludes(utc);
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
    app.footer(kMainExamples);

    CLI::App* list = app.add_subcommand("list", "List the backups, numbered for BACKUP");
    AddRootOption(list, &options_);
    list->add_flag("--json", output_.json,
                   "Write the list as a JSON array, each backup with the \"schema\" version of the "
                   "records");
    list->add_flag("-q,--quiet", options_.quiet, "Report no progress");
    list->footer(
        "Examples:\n"
        "  kelvane-cli list\n"
        "  kelvane-cli list --root /media/backups --root ~/old-backups --json");

    CLI::App* summary = app.add_subcommand(
        "summary",
        "Count what a backup holds, kind by kind (conversations for messages): its live items "
        "and its deleted ones (\"kind<TAB>count<TAB>deleted\"), and name every kind that "
        "could not be read");
    AddBackupOptions(summary, &options_);
    summary->add_flag("--json", output_.json,
                      "Write the counts as a JSON object with the backup and each kind's count, "
                      "deleted count and status");
    summary->footer(
        "Examples:\n"
        "  kelvane-cli summary 1\n"
        "  kelvane-cli summary 00008030-000A --root /media/backups --json");

    CLI::App* dump = app.add_subcommand(
        "dump", "Write the content list of one kind: " + DumpCommand::KindNames());
    AddBackupOptions(dump, &options_);
    dump->add_option("KIND", kind_, "The kind to dump")->required();
    AddZoneOptions(dump, &output_);
    dump->add_option("--format", format_,
                     "json (the default; an array of records, see \"kelvane-cli schema\"), csv "
                     "(a header row, one row per record; per message for messages), vcf (vCard "
                     "4.0, contacts) or ics (iCalendar, calendar and reminders)")
        ->type_name("FORMAT");
    dump->add_option("-o,--output", outputFile_,
                     "Write into FILE (replaced once complete) instead of standard output; \"-\" "
                     "is standard output")
        ->type_name("FILE");
    dump->add_flag("--envelope", output_.envelope,
                   "JSON only: wrap the records as {\"schema\": N, \"backup\": {...}, \"kind\": "
                   "KIND, \"records\": [...]}");
    dump->add_flag("--deleted", dumpDeleted_,
                   "Write the kind's deleted items instead of its live ones, each with "
                   "\"deleted_from\" (recently-deleted, free-space or wal) and, where the phone "
                   "dated it, \"deleted_date\" (in vCard and iCalendar X-KELVANE-DELETED-FROM "
                   "and X-KELVANE-DELETED-DATE)");
    dump->add_flag("--with-deleted", dumpWithDeleted_,
                   "Write the live items, then the deleted ones, as --deleted marks them (a live "
                   "item's \"deleted_from\" is \"\")");
    dump->add_flag("--csv-raw", output_.csvRaw,
                   "CSV only: write cells beginning with =, +, -, @, tab or carriage return as "
                   "they are (by default they get a leading ' so that a spreadsheet does not "
                   "run them as formulas)");
    dump->footer(
        "Examples:\n"
        "  kelvane-cli dump 1 calls\n"
        "  kelvane-cli dump 1 calls --utc --envelope -o calls.json\n"
        "  kelvane-cli dump 1 messages --format csv --tz Europe/Berlin -o messages.csv\n"
        "  kelvane-cli dump 1 contacts --format vcf -o contacts.vcf\n"
        "  kelvane-cli dump 1 calendar --format ics -o calendar.ics\n"
        "  kelvane-cli dump 1 messages --deleted\n"
        "  kelvane-cli dump 1 calls --with-deleted --format csv -o calls.csv\n"
        "  kelvane-cli dump 2 notes --password-file ~/.backup-password");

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
    recover->add_option("KIND", exportKinds_,
                        std::string("The kinds to recover: ") + DumpCommand::KindNames());
    recover->footer(
        "Examples:\n"
        "  kelvane-cli export 1 --to ~/recovered\n"
        "  kelvane-cli export 1 --to ~/recovered notes photos camera-roll\n"
        "  kelvane-cli export 1 --to ~/recovered messages --with-deleted\n"
        "  kelvane-cli export 1 --to ~/pages messages --messages-as html --since 2024-11-01");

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

    CLI::App* schema = app.add_subcommand(
        "schema", "Print the JSON Schema of the records that dump writes, for every kind");
    schema->footer(
        "Examples:\n"
        "  kelvane-cli schema\n"
        "  kelvane-cli schema > records.schema.json");
    recover->add_flag("--heic-jpeg", heicAsJpeg_,
                      "Also save each HEIC picture as an upright JPEG beside its copy");
    recover->add_flag("--with-deleted", exportDeleted_,
                      "Recover each kind's deleted items too, after its live ones");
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
    recoverDb->add_option("-o,--output", outputFile_, "Write into FILE instead of standard output")
        ->type_name("FILE");

    // Hidden: the build makes the manual page and the shell completions from its output.
    CLI::App* describe = app.add_subcommand("describe-interface")->group("");

    std::string unknown;
    if (UnknownWordBeforeCommand(app, argc, argv, &unknown)) {
        std::cerr << "kelvane-cli: " << unknown << "\nRun with --help for more information.\n";
        return kExitUsage;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? kExitDone : kExitUsage;
    }
    for (const std::string& root : options_.roots) {
        if (!IsFolder(root)) {
            std::cerr << "kelvane-cli: no folder " << root << " (given with --root)\n";
            return kExitNotFound;
        }
    }
    if (!DateZone(output_.utc, output_.zone).Apply()) {
        std::cerr << "kelvane-cli: no time zone " << output_.zone
                  << " in the time-zone database (such as Europe/Berlin or America/New_York)\n";
        return kExitUsage;
    }
    if (schema->parsed()) {
        out << RecordSchema::Document().dump(2) << "\n";
        return kExitDone;
    }
    if (list->parsed()) return RunList(out);
    if (recoverDb->parsed())
        return RecoverDbCommand(databaseFile_, format_, table_, outputFile_).Run(out);
    if (describe->parsed()) {
        out << InterfaceDescription::Describe(app).dump(2) << "\n";
        return kExitDone;
    }
    if (dumpDeleted_ && dumpWithDeleted_) {
        std::cerr << "kelvane-cli: --deleted and --with-deleted exclude each other\n";
        return kExitUsage;
    }
    output_.items = dumpDeleted_       ? OutputOptions::Items::Deleted
                    : dumpWithDeleted_ ? OutputOptions::Items::Both
                                       : OutputOptions::Items::Live;
    BackupCatalogue catalogue;
    catalogue.Read(options_.roots, perUserFolder_);
    if (summary->parsed()) return SummaryCommand(catalogue, options_, output_).Run(out);
    if (dump->parsed())
        return DumpCommand(catalogue, options_, output_, kind_, format_, outputFile_).Run(out);
    if (examiner_.Parsed()) return examiner_.Run(catalogue, options_, out);
    return ExportCommand(catalogue, options_, exportFolder_, exportKinds_, messageExport_,
                         heicAsJpeg_, exportDeleted_)
        .Run();
}

ExitStatus CliApp::RunList(std::ostream& out) const {
    BackupCatalogue catalogue;
    catalogue.Read(options_.roots, perUserFolder_);
    if (catalogue.backups().empty()) std::cerr << "kelvane-cli: no backup found\n";
    return ListCommand(catalogue, output_.json).Run(out);
}
