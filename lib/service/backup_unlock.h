/*
 * Slot 5 of the service table: opening a backup protected by a backup password.
 */
#ifndef QUARN_BACKUP_UNLOCK_H
#define QUARN_BACKUP_UNLOCK_H

#include "service/service.h"

// 0 unlocked, 1 wrong password (the record stays as it was, ready for another try), -1
// not a readable protected backup. See service.h for the whole contract.
int UnlockBackup(BackupDevice* device, const char* password);

#endif
