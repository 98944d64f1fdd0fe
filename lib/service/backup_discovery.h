/*
 * Discovery of device backups: one listed BackupDevice per folder of the user's backup
 * root (or of any folder the caller names) that holds a manifest, with the identity read from its Info.plist and
 * Manifest.plist. Reads only; nothing in the root is created or changed.
 */
#ifndef QUARN_BACKUP_DISCOVERY_H
#define QUARN_BACKUP_DISCOVERY_H

#include "service.h"

// Returns the head of a new list in folder-listing order (released with
// FreeBackupDevice), or null when no backup folder is found.
BackupDevice* GetBackupDeviceList();

// The backups of any folder. A folder that holds a manifest is one backup and gives one
// record; any other folder is read as a backup root, one record per subfolder that holds a
// manifest, in listing order. backupPath is the folder as given (trailing "/" collapsed to
// one). Null for a null or empty text, a path that is no folder, or a root without backups.
BackupDevice* GetBackupDeviceListAt(const char* folder);

// Fills fields 1 to 8 of a record whose backupPath is set. Values missing from both
// property lists, or of an unexpected type, stay as they are (null, isEncrypted 0).
void StoreBackupDeviceInfo(BackupDevice* device);

#endif
