#include "cli/decrypt_command.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "base/quarn_handles.h"
#include "cli/backup_catalogue.h"
#include "cli/file_selection.h"
#include "cli/password_source.h"
#include "cli/progress_reporter.h"
#include "cli/safe_tree.h"

namespace {

// Property lists of a backup are small; a larger file is no property list of ours.
constexpr off_t kMaxPlistBytes = 16 << 20;

ExitStatus Fail(ExitStatus status, const std::string& message) {
    std::cerr << "kelvane-cli: " << message << '\n';
    return status;
}

std::string RealPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

bool IsEmptyOrMissing(const std::string& folder) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), &closedir);
    if (!dir) return errno == ENOENT;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") return false;
    }
    return true;
}

// A regular file of the backup, never through a link; false when absent or too large.
bool ReadSmallFile(const std::string& path, std::string& bytes) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxPlistBytes;
    bytes.clear();
    char buffer[1 << 16];
    ssize_t got;
    while (ok && (got = read(fd, buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, static_cast<size_t>(got));
        ok = bytes.size() <= static_cast<size_t>(kMaxPlistBytes);
    }
    close(fd);
    return ok;
}

// A new file inside folder; never replacing anything and never through a link.
bool WriteNewFile(int folder, const char* name, const std::string& bytes) {
    const int fd = openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0) break;
        done += static_cast<size_t>(written);
    }
    const bool ok = close(fd) == 0 && done == bytes.size();
    if (!ok) unlinkat(folder, name, 0);
    return ok;
}

// Manifest.plist of the plain copy: the original's keys but the protection.
std::string PlainManifestPlist(const std::string& original) {
    plist_t root = nullptr;
    plist_from_memory(original.data(), static_cast<uint32_t>(original.size()), &root);
    PlistPtr owned(root);
    if (!owned || plist_get_node_type(root) != PLIST_DICT) return std::string();
    plist_dict_remove_item(root, "BackupKeyBag");
    plist_dict_remove_item(root, "ManifestKey");
    plist_dict_set_item(root, "IsEncrypted", plist_new_bool(0));
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    MallocText written(bytes);
    return bytes != nullptr ? std::string(bytes, length) : std::string();
}

// The real path folder will have: its nearest existing ancestor resolved, the rest
// appended as given.
std::string FutureRealPath(std::string folder) {
    std::string rest;
    while (!folder.empty()) {
        const std::string real = RealPath(folder);
        if (!real.empty()) return real + rest;
        const size_t slash = folder.find_last_of('/');
        if (slash == std::string::npos) return RealPath(".") + "/" + folder + rest;
        rest = folder.substr(slash) + rest;
        folder.erase(slash);
    }
    return rest;
}

bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

}  // namespace

DecryptCommand::DecryptCommand(BackupCatalogue& catalogue, const BackupOptions& options,
                               std::string folder)
    : catalogue_(catalogue), options_(options), folder_(std::move(folder)) {}

bool DecryptCommand::UsableFolder(const BackupDevice* backup, std::string* error) const {
    if (!IsEmptyOrMissing(folder_)) {
        *error = "the folder " + folder_ + " is not empty: give a new or empty folder";
        return false;
    }
    const std::string source = RealPath(backup->backupPath);
    const std::string target = FutureRealPath(folder_);
    if (source.empty() || target.empty() || target == source ||
        target.compare(0, source.size() + 1, source + "/") == 0) {
        *error = "the folder " + folder_ + " lies inside the backup";
        return false;
    }
    return true;
}

bool DecryptCommand::WriteProperties(const BackupDevice* backup, SafeTree& tree) const {
    const std::string source = backup->backupPath;
    const int root = tree.Folder({});
    std::string bytes;
    for (const char* name : {"Info.plist", "Status.plist"}) {
        if (ReadSmallFile(source + name, bytes) && !WriteNewFile(root, name, bytes)) return false;
    }
    if (!ReadSmallFile(source + "Manifest.plist", bytes)) return false;
    const std::string plain = PlainManifestPlist(bytes);
    return !plain.empty() && WriteNewFile(root, "Manifest.plist", plain);
}

// Every file record into its hashed place. A file the backup itself lacks is left out
// as the backup leaves it out; every other failure is named. Returns the failures.
size_t DecryptCommand::WriteFiles(BackupDevice* backup, SafeTree& tree) const {
    DataRecoveryService* service = catalogue_.service();
    const bool db = backup->manifestKind == 1;
    const std::string source = backup->backupPath;
    PlistPtr list(service->GetBackupFileList(backup));
    if (!list) {
        std::cerr << "kelvane-cli: the manifest of this backup cannot be read\n";
        return 1;
    }
    size_t failures = 0;
    const uint32_t count = plist_array_get_size(list.get());
    ProgressReporter progress(options_.quiet);
    for (uint32_t i = 0; i < count; ++i) {
        progress.Bar("files", i + 1, count);
        plist_t record = plist_array_get_item(list.get(), i);
        if (FileSelection::Text(record, "kind") != "file") continue;
        const std::string id = FileSelection::Text(record, "file_id");
        const std::string place = db ? id.substr(0, 2) : std::string();
        const std::string stored = source + (db ? place + "/" : "") + id;
        if (SafeTree::SafeComponent(id) != id) {
            progress.Finish();
            std::cerr << "kelvane-cli: failed: a file whose identifier names no file here\n";
            ++failures;
            continue;
        }
        const int folder =
            tree.Folder(db ? std::vector<std::string>{place} : std::vector<std::string>{});
        const int result = folder < 0
                               ? 3
                               : service->ExtractBackupFile(backup, id.c_str(),
                                                            SafeTree::PathIn(folder, id).c_str());
        if (result == 0 || (result == 2 && !Exists(stored))) continue;
        progress.Finish();
        std::cerr << "kelvane-cli: failed: " << FileSelection::Text(record, "domain") << "/"
                  << FileSelection::Text(record, "path") << " (" << id << ")"
                  << (result == 2 ? ": cannot be decrypted" : ": cannot be written") << '\n';
        ++failures;
    }
    progress.Finish();
    return failures;
}

ExitStatus DecryptCommand::Run() const {
    std::string error;
    BackupDevice* backup = catalogue_.Find(options_.backup, &error);
    if (backup == nullptr) return Fail(kExitNotFound, error);
    DataRecoveryService* service = catalogue_.service();
    if (service->GetBackupFileList == nullptr || service->ExtractBackupFile == nullptr)
        return Fail(kExitNotFound, "this version of the library cannot decrypt backups");
    if (!UsableFolder(backup, &error)) return Fail(kExitUsage, error);
    const ExitStatus opened = catalogue_.Open(
        backup, PasswordSource(options_.passwordFile, options_.passwordStdin), &error);
    if (opened != kExitDone) return Fail(opened, error);
    SafeTree tree;
    if (!tree.Open(folder_)) return Fail(kExitFailures, "cannot create the folder " + folder_);
    if (!WriteProperties(backup, tree))
        return Fail(kExitFailures, "the property lists could not be copied into " + folder_);
    const char* manifest = backup->manifestKind == 1 ? "Manifest.db" : "Manifest.mbdb";
    if (service->ExtractBackupFile(backup, manifest,
                                   SafeTree::PathIn(tree.Folder({}), manifest).c_str()) != 0)
        return Fail(kExitFailures, std::string("the ") + manifest + " could not be written");
    return WriteFiles(backup, tree) == 0 ? kExitDone : kExitFailures;
}
