#include "service/backup_unlock.h"

#include <memory>

#include "base/boundary_guard.h"
#include "protection/unlocked_backup.h"
#include "service/unlock_registry.h"

namespace {

const int kStopped = 2;
const int kNoPrivateFolder = 3;

int Unlock(BackupDevice* device, const char* password) {
    if (device == nullptr || device->backupPath == nullptr || password == nullptr) return -1;
    std::shared_ptr<std::atomic<bool>> stop = UnlockRegistry::BeginUnlock(device);
    std::unique_ptr<UnlockedBackup> unlocked;
    const UnlockedBackup::Result result =
        UnlockedBackup::Open(device->backupPath, password, unlocked, stop.get());
    UnlockRegistry::EndUnlock(device);
    switch (result) {
        case UnlockedBackup::Result::Unlocked:
            UnlockRegistry::Put(device, std::move(unlocked));
            return 0;
        case UnlockedBackup::Result::WrongPassword:
            return 1;
        case UnlockedBackup::Result::Stopped:
            return kStopped;
        case UnlockedBackup::Result::NoFolder:
            return kNoPrivateFolder;
        case UnlockedBackup::Result::Unreadable:
            break;
    }
    return -1;
}

}  // namespace

int UnlockBackup(BackupDevice* device, const char* password) {
    // A null password asks the unlock of device running on another thread to stop; it
    // reads nothing of the record.
    if (password == nullptr) {
        return BoundaryGuard::Run("UnlockBackup", -1, [device] {
            return device != nullptr && UnlockRegistry::StopUnlock(device) ? 0 : -1;
        });
    }
    return BoundaryGuard::Run("UnlockBackup", -1,
                              [device, password] { return Unlock(device, password); });
}
