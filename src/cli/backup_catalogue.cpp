#include "cli/backup_catalogue.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "cli/password_source.h"
#include "common/remembered_folders.h"
#include "common/string_util.h"

namespace {

std::string RealPath(const char* path) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path, nullptr), &std::free);
    return real ? std::string(real.get()) : std::string(path);
}

bool IsIndex(const std::string& text) {
    return !text.empty() && text.size() < 10 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

BackupCatalogue::BackupCatalogue() : service_(CreateDataRecoveryService()) {}

BackupCatalogue::~BackupCatalogue() {
    if (service_ != nullptr) {
        for (BackupDevice* list : lists_) service_->FreeBackupDevice(list);
        FreeiDeviceBackupService(service_);
    }
}

std::string BackupCatalogue::FolderName(const BackupDevice* backup) {
    std::string path = backup->backupPath != nullptr ? backup->backupPath : "";
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void BackupCatalogue::Add(BackupDevice* list) {
    if (list == nullptr) return;
    lists_.push_back(list);
    for (BackupDevice* b = list; b != nullptr; b = b->next) {
        const std::string real = RealPath(b->backupPath);
        if (std::find(realPaths_.begin(), realPaths_.end(), real) != realPaths_.end()) continue;
        realPaths_.push_back(real);
        backups_.push_back(b);
    }
}

void BackupCatalogue::Read(const std::vector<std::string>& roots,
                           const std::string& perUserFolder) {
    if (service_ == nullptr) return;
    if (!roots.empty()) {
        if (service_->GetBackupDeviceListAt == nullptr) return;
        for (const std::string& root : roots) Add(service_->GetBackupDeviceListAt(root.c_str()));
        return;
    }
    Add(service_->GetBackupDeviceList());
    if (perUserFolder.empty() || service_->GetBackupDeviceListAt == nullptr) return;
    const RememberedFolders store(RememberedFolders::FileIn(StringUtil::FromUtf8(perUserFolder)));
    for (const wxString& folder : store.Folders()) {
        Add(service_->GetBackupDeviceListAt(StringUtil::ToUtf8(folder).c_str()));
    }
}

BackupDevice* BackupCatalogue::Find(const std::string& which, std::string* error) {
    if (IsIndex(which)) {
        const size_t index = std::stoul(which);
        if (index >= 1 && index <= backups_.size()) return backups_[index - 1];
        *error = "there is no backup number " + which + " (the list has " +
                 std::to_string(backups_.size()) + ")";
        return nullptr;
    }
    std::vector<BackupDevice*> named;
    for (BackupDevice* b : backups_) {
        if (FolderName(b) == which) named.push_back(b);
    }
    if (named.size() == 1) return named.front();
    if (named.size() > 1) {
        *error = "several backups have the folder name " + which + "; give the path of one";
        return nullptr;
    }
    if (IsFolder(which) && service_ != nullptr && service_->GetBackupDeviceListAt != nullptr) {
        BackupDevice* list = service_->GetBackupDeviceListAt(which.c_str());
        const bool single = list != nullptr && list->next == nullptr &&
                            RealPath(list->backupPath) == RealPath(which.c_str());
        if (single) {
            const std::string real = RealPath(list->backupPath);
            lists_.push_back(list);
            auto listed = std::find(realPaths_.begin(), realPaths_.end(), real);
            if (listed != realPaths_.end()) return backups_[listed - realPaths_.begin()];
            return list;
        }
        if (list != nullptr) service_->FreeBackupDevice(list);
    }
    *error = "no backup " + which +
             ": give its number or folder name from \"kelvane-cli list\", "
             "or the path of a backup folder";
    return nullptr;
}

ExitStatus BackupCatalogue::Open(BackupDevice* backup, const PasswordSource& password,
                                 std::string* error) {
    if (backup->isEncrypted != 0) {
        if (service_->UnlockBackup == nullptr) {
            *error =
                "this backup is protected by a password, and this version cannot open "
                "protected backups";
            return kExitWrongPassword;
        }
        std::string secret;
        if (!password.Read(&secret, error)) return kExitUsage;
        const int unlocked = service_->UnlockBackup(backup, secret.c_str());
        PasswordSource::Wipe(&secret);
        if (unlocked == 1) {
            *error = "wrong password for this backup";
            return kExitWrongPassword;
        }
        if (unlocked == 3) {
            *error =
                "no private folder for the decrypted files: $XDG_RUNTIME_DIR, $TMPDIR and /tmp "
                "are each missing, not owned by this user, or writable by other users";
            return kExitFailures;
        }
        if (unlocked != 0) {
            *error = "this protected backup cannot be read (its keys are damaged or missing)";
            return kExitNotFound;
        }
    }
    service_->AnalyzeBackup(backup);
    return kExitDone;
}
