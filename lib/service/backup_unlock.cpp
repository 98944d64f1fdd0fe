#include "service/backup_unlock.h"

#include <memory>

#include "base/boundary_guard.h"
#include "protection/private_folder.h"
#include "protection/unlocked_backup.h"
#include "service/unlock_registry.h"

namespace {

int Unlock(BackupDevice* device, const char* password) {
    if (device == nullptr || device->backupPath == nullptr || password == nullptr) return -1;
    // Plaintext that a killed run of the program left behind goes before new is made.
    PrivateFolder::RemoveStale();
    std::unique_ptr<UnlockedBackup> unlocked;
    switch (UnlockedBackup::Open(device->backupPath, password, unlocked)) {
        case UnlockedBackup::Result::Unlocked:
            UnlockRegistry::Put(device, std::move(unlocked));
            return 0;
        case UnlockedBackup::Result::WrongPassword:
            return 1;
        case UnlockedBackup::Result::Unreadable:
            break;
    }
    return -1;
}

}  // namespace

int UnlockBackup(BackupDevice* device, const char* password) {
    return BoundaryGuard::Run("UnlockBackup", -1,
                              [device, password] { return Unlock(device, password); });
}
