#include "cli/examiner_commands.h"

#include <CLI/CLI.hpp>

#include "cli/decrypt_command.h"
#include "cli/extract_command.h"
#include "cli/files_command.h"

namespace {

void AddSelection(CLI::App* command, std::string* domain, std::vector<std::string>* globs) {
    command->add_option("--domain", *domain, "Only files of this domain (e.g. HomeDomain)")
        ->type_name("D");
    command
        ->add_option("--path", *globs,
                     "Only files whose path within their domain matches this shell pattern "
                     "(\"*\" also matches \"/\"); repeatable")
        ->type_name("GLOB");
}

}  // namespace

void ExaminerCommands::Add(CLI::App& app, const std::function<void(CLI::App*)>& addBackupOptions) {
    files_ = app.add_subcommand(
        "files",
        "List every file of a backup as its manifest records it: identifier, kind, size, "
        "modification time, protection class (protected backups), domain and path");
    addBackupOptions(files_);
    AddSelection(files_, &domain_, &globs_);
    auto* json = files_->add_flag("--json", json_, "Write a JSON array of the library's keys");
    files_->add_flag("--csv", csv_, "Write CSV with a header row")->excludes(json);

    extract_ = app.add_subcommand(
        "extract",
        "Copy files of a backup (decrypted, when it is protected) into DIR/<domain>/<path>, "
        "with their recorded times; every file when no FILE_ID, --domain or --path is given");
    addBackupOptions(extract_);
    extract_->add_option("--to", folder_, "The folder to extract into (created if missing)")
        ->required()
        ->type_name("DIR");
    AddSelection(extract_, &domain_, &globs_);
    extract_->add_option("FILE_ID", fileIds_, "Identifiers of files, as \"files\" lists them");

    decrypt_ = app.add_subcommand(
        "decrypt",
        "Write a plain, unprotected copy of a protected backup into DIR (new or empty), "
        "which other tools and Kelvane read like any unprotected backup");
    addBackupOptions(decrypt_);
    decrypt_->add_option("--to", folder_, "The folder of the plain copy")
        ->required()
        ->type_name("DIR");
}

bool ExaminerCommands::Parsed() const {
    return (files_ != nullptr && files_->parsed()) || (extract_ != nullptr && extract_->parsed()) ||
           (decrypt_ != nullptr && decrypt_->parsed());
}

ExitStatus ExaminerCommands::Run(BackupCatalogue& catalogue, const BackupOptions& options,
                                 std::ostream& out) const {
    if (files_->parsed()) {
        const FilesCommand::Format format = json_  ? FilesCommand::Format::Json
                                            : csv_ ? FilesCommand::Format::Csv
                                                   : FilesCommand::Format::Text;
        return FilesCommand(catalogue, options, domain_, globs_, format).Run(out);
    }
    if (extract_->parsed()) {
        return ExtractCommand(catalogue, options, folder_, domain_, globs_, fileIds_).Run(out);
    }
    return DecryptCommand(catalogue, options, folder_).Run();
}
