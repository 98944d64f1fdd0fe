/*
 * Which records are unlocked. BackupDevice is a plain C record whose fields are fixed, so
 * the state of an unlocked backup is kept here, by record address, from UnlockBackup
 * until FreeBackupDevice. A manifest reader shares the state for as long as it lives.
 * Records of different backups may be used on different threads, so the table is locked.
 */
#ifndef QUARN_UNLOCK_REGISTRY_H
#define QUARN_UNLOCK_REGISTRY_H

#include <memory>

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
};

#endif
