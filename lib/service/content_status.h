/*
 * The ninth operation of the service table: whether a kind's list is what the backup
 * holds, from the state of the device databases the kind is read from.
 */
#ifndef QUARN_CONTENT_STATUS_H
#define QUARN_CONTENT_STATUS_H

#include "service/service.h"

// 0 read, 1 no such database, 2 damaged, 3 not decrypted, -1 no analysed device or no
// such type. See service.h for the whole contract.
int GetContentStatus(BackupDevice* device, iDeviceContentType type);

#endif
