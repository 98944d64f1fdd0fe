#include "cli/extract_command.h"

#include <iostream>

#include "base/quarn_handles.h"
#include "cli/backup_catalogue.h"
#include "cli/file_selection.h"
#include "cli/password_source.h"
#include "cli/progress_reporter.h"
#include "cli/safe_tree.h"

namespace {

ExitStatus Fail(ExitStatus status, const std::string& message) {
    std::cerr << "kelvane-cli: " << message << '\n';
    return status;
}

const char* Why(int result) {
    switch (result) {
        case 1:
            return "the manifest has no such file";
        case 2:
            return "the backup's file is missing or cannot be decrypted";
        default:
            return "the name is taken or the folder cannot be written";
    }
}

}  // namespace

ExtractCommand::ExtractCommand(BackupCatalogue& catalogue, const BackupOptions& options,
                               std::string folder, std::string domain,
                               std::vector<std::string> globs, std::vector<std::string> fileIds)
    : catalogue_(catalogue),
      options_(options),
      folder_(std::move(folder)),
      domain_(std::move(domain)),
      globs_(std::move(globs)),
      fileIds_(std::move(fileIds)) {}

ExitStatus ExtractCommand::Run(std::ostream& out) const {
    std::string error;
    BackupDevice* backup = catalogue_.Find(options_.backup, &error);
    if (backup == nullptr) return Fail(kExitNotFound, error);
    DataRecoveryService* service = catalogue_.service();
    if (service->GetBackupFileList == nullptr || service->ExtractBackupFile == nullptr)
        return Fail(kExitNotFound, "this version of the library cannot extract files");
    const ExitStatus opened = catalogue_.Open(
        backup, PasswordSource(options_.passwordFile, options_.passwordStdin), &error);
    if (opened != kExitDone) return Fail(opened, error);
    PlistPtr list(service->GetBackupFileList(backup));
    if (!list) return Fail(kExitNotFound, "the manifest of this backup cannot be read");
    const FileSelection selection(domain_, globs_, fileIds_);
    const std::vector<std::string> unknown = selection.Unknown(list.get());
    for (const std::string& id : unknown) std::cerr << "kelvane-cli: no file " << id << '\n';

    SafeTree tree;
    if (!tree.Open(folder_)) return Fail(kExitFailures, "cannot create the folder " + folder_);
    std::vector<plist_t> chosen;
    const uint32_t count = plist_array_get_size(list.get());
    for (uint32_t i = 0; i < count; ++i) {
        plist_t record = plist_array_get_item(list.get(), i);
        if (selection.Selects(record)) chosen.push_back(record);
    }
    ProgressReporter progress(options_.quiet);
    size_t failures = unknown.size();
    size_t done = 0;
    for (plist_t record : chosen) {
        progress.Bar("files", ++done, chosen.size());
        const std::string kind = FileSelection::Text(record, "kind");
        if (kind == "link") continue;
        std::vector<std::string> components = SafeTree::Components(
            FileSelection::Text(record, "domain"), FileSelection::Text(record, "path"));
        const std::string shown = SafeTree::Joined(components);
        if (components.empty()) continue;
        if (kind == "folder") {
            if (tree.Folder(components) < 0) {
                std::cerr << "kelvane-cli: failed: the folder " << shown << '\n';
                ++failures;
            }
            continue;
        }
        const std::string name = components.back();
        components.pop_back();
        const int folder = tree.Folder(components);
        const std::string id = FileSelection::Text(record, "file_id");
        const int result = folder < 0
                               ? 3
                               : service->ExtractBackupFile(backup, id.c_str(),
                                                            SafeTree::PathIn(folder, name).c_str());
        if (result == 0) {
            out << shown << '\n';
            continue;
        }
        progress.Finish();
        std::cerr << "kelvane-cli: failed: " << shown << " (" << id << "): " << Why(result) << '\n';
        ++failures;
    }
    progress.Finish();
    out.flush();
    return failures == 0 ? kExitDone : kExitFailures;
}
