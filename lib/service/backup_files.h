/*
 * Slots 10 and 11 of the service table: every file of an analysed backup as its manifest
 * records it, and the extraction of one of them (decrypted, for a protected backup) into
 * a file of the caller's choosing. None lets an exception out.
 */
#ifndef QUARN_BACKUP_FILES_H
#define QUARN_BACKUP_FILES_H

#include "service/service.h"

// A new array (plist_free) of one dictionary per manifest record, as service.h describes;
// null for a null or unanalysed record or a manifest that cannot be read.
plist_t GetBackupFileList(BackupDevice* device);

// 0 done, 1 no such file, 2 not readable or not decryptable, 3 cannot write; see
// service.h.
int ExtractBackupFile(BackupDevice* device, const char* fileId, const char* destination);

#endif
