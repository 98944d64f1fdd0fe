/*
 * Discovery of device backups: one listed BackupDevice per folder of the user's backup
 * root (or of any folder the caller names) that holds a manifest, with the identity read from its
 * Info.plist and Manifest.plist. Reads only; nothing in the root is created or changed.
 */
#ifndef QUARN_BACKUP_DISCOVERY_H
#define QUARN_BACKUP_DISCOVERY_H

#include <string>

#include "service/service.h"

// Returns the head of a new list in folder-listing order (released with
// FreeBackupDevice), or null when no backup folder is found or the listing failed (logged).
BackupDevice* GetBackupDeviceList();

// The backups of any folder. A folder that holds a manifest is one backup and gives one
// record; any other folder is read as a backup root, one record per subfolder that holds a
// manifest, in listing order. backupPath is the folder as given (trailing "/" collapsed to
// one). Null for a null or empty text, a path that is no folder, a root without backups or
// a listing that failed (logged).
BackupDevice* GetBackupDeviceListAt(const char* folder);

// Appends to *list (null, or a list) one listed record per backup folder directly under
// root, in folder-listing order. Each record is linked before it is filled, so when this
// throws, *list still holds every record made and the caller frees them.
void AppendBackups(const std::string& root, BackupDevice** list);

// Fills fields 1 to 8 of a record whose backupPath is set. Values missing from both
// property lists, or of an unexpected type, stay as they are (null, isEncrypted 0).
void StoreBackupDeviceInfo(BackupDevice* device);

#endif
