/*
 * Which records are unlocked. BackupDevice is a plain C record whose fields are fixed, so
 * the state of an unlocked backup is kept here, by record address, from UnlockBackup
 * until FreeBackupDevice. A manifest reader shares the state for as long as it lives.
 * Records of different backups may be used on different threads, so the table is locked.
 * It also holds the stop flag of each unlock in progress, which another thread may set
 * (the one call on a record allowed from a second thread), without touching the record.
 */
#ifndef QUARN_UNLOCK_REGISTRY_H
#define QUARN_UNLOCK_REGISTRY_H

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "service/service.h"

class UnlockedBackup;

class UnlockRegistry {
  public:
    UnlockRegistry() = delete;

    // Stores the state of device, replacing an earlier one.
    static void Put(const BackupDevice* device, std::unique_ptr<UnlockedBackup> unlocked);
    // The state of device; null when it was never unlocked (or has been freed).
    static std::shared_ptr<UnlockedBackup> Find(const BackupDevice* device);
    // Drops the state of device; its plaintext goes once no reader shares it any more.
    static void Forget(const BackupDevice* device);

    // The unlocked state whose lists name the backup file storedPath; null when none does.
    static std::shared_ptr<UnlockedBackup> FindListing(const std::string& storedPath);
    // Every unlocked state.
    static std::vector<std::shared_ptr<UnlockedBackup>> All();

    // An unlock of device begins: its stop flag, unset, until EndUnlock.
    static std::shared_ptr<std::atomic<bool>> BeginUnlock(const BackupDevice* device);
    static void EndUnlock(const BackupDevice* device);
    // Sets the stop flag of the unlock of device in progress; false when none runs.
    static bool StopUnlock(const BackupDevice* device);
};

#endif
