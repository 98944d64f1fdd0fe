/*
 * The library's two exports: the service table the program calls everything through.
 */
#include "service.h"

#include <cstdlib>

#include "backup_analysis.h"
#include "backup_discovery.h"

DataRecoveryService* CreateDataRecoveryService(void) {
    auto* table = static_cast<DataRecoveryService*>(std::malloc(sizeof(DataRecoveryService)));
    if (table == nullptr) return nullptr;
    table->GetBackupDeviceList = &GetBackupDeviceList;
    table->FreeBackupDevice = &FreeBackupDevice;
    table->AnalyzeBackup = &AnalyzeBackup;
    table->GetContentList = &GetContentList;
    table->UnlockBackup = nullptr;
    table->GetBackupDeviceListAt = &GetBackupDeviceListAt;
    return table;
}

void FreeiDeviceBackupService(void* table) {
    std::free(table);
}
