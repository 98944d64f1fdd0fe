/*
 * The library's two exports: the service table the program calls everything through.
 * Every operation in the table guards itself (BoundaryGuard), so a slot holds the
 * operation's own address.
 */
#include "service/service.h"

#include <cstdlib>

#include "base/boundary_guard.h"
#include "service/backup_analysis.h"
#include "service/backup_discovery.h"
#include "service/backup_files.h"
#include "service/backup_unlock.h"
#include "service/database_recovery.h"

namespace {

DataRecoveryService* NewTable() {
    auto* table = static_cast<DataRecoveryService*>(std::malloc(sizeof(DataRecoveryService)));
    if (table == nullptr) return nullptr;
    table->GetBackupDeviceList = &GetBackupDeviceList;
    table->FreeBackupDevice = &FreeBackupDevice;
    table->AnalyzeBackup = &AnalyzeBackup;
    table->GetContentList = &GetContentList;
    table->UnlockBackup = &UnlockBackup;
    table->GetBackupDeviceListAt = &GetBackupDeviceListAt;
    table->RecoverDatabaseRecords = &RecoverDatabaseRecords;
    table->GetDeletedContentList = nullptr;
    table->GetContentStatus = nullptr;
    table->GetBackupFileList = &GetBackupFileList;
    table->ExtractBackupFile = &ExtractBackupFile;
    return table;
}

}  // namespace

DataRecoveryService* CreateDataRecoveryService(void) {
    return BoundaryGuard::Run<DataRecoveryService*>("CreateDataRecoveryService", nullptr,
                                                    &NewTable);
}

void FreeiDeviceBackupService(void* table) {
    std::free(table);
}
