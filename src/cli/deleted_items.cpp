#include "cli/deleted_items.h"

#include <plist/plist.h>

PlistPtr DeletedItems::Of(const DataRecoveryService* service, BackupDevice* backup,
                          iDeviceContentType type) {
    PlistPtr list(service->GetDeletedContentList != nullptr
                      ? service->GetDeletedContentList(backup, type)
                      : nullptr);
    if (list == nullptr || plist_get_node_type(list.get()) != PLIST_ARRAY)
        list.reset(plist_new_array());
    return list;
}
