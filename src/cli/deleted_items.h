/*
 * The deleted items of one kind of an opened backup, as the library lists them (its eighth
 * operation), for the commands that write or count them beside the live items.
 */
#ifndef KELVANE_DELETED_ITEMS_H
#define KELVANE_DELETED_ITEMS_H

#include "base/quarn_handles.h"
#include "service/service.h"

class DeletedItems {
  public:
    DeletedItems() = delete;

    // Always an array: empty when the library gives none (a library without the operation,
    // a kind it does not know).
    static PlistPtr Of(const DataRecoveryService* service, BackupDevice* backup,
                       iDeviceContentType type);
};

#endif
