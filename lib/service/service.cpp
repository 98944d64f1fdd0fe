/*
 * The library's exports: the service table the program calls everything through.
 * Every operation in the table guards itself (BoundaryGuard), so a slot holds the
 * operation's own address.
 */
#include "service/service.h"

#include <cstdlib>

#include "base/boundary_guard.h"
#include "protection/private_folder.h"
#include "protection/unlocked_backup.h"
#include "service/backup_analysis.h"
#include "service/backup_discovery.h"
#include "service/backup_files.h"
#include "service/backup_unlock.h"
#include "service/content_status.h"
#include "service/database_recovery.h"
#include "service/unlock_registry.h"

namespace {

// OpenPlainFile's answer for a file that no unlocked record's lists name.
const int kNotListed = -2;

DataRecoveryService* NewTable() {
    // Plaintext that a killed run left behind goes when the next run starts.
    PrivateFolder::RemoveStale();
    auto* table = static_cast<DataRecoveryService*>(std::malloc(sizeof(DataRecoveryService)));
    if (table == nullptr) return nullptr;
    table->GetBackupDeviceList = &GetBackupDeviceList;
    table->FreeBackupDevice = &FreeBackupDevice;
    table->AnalyzeBackup = &AnalyzeBackup;
    table->GetContentList = &GetContentList;
    table->UnlockBackup = &UnlockBackup;
    table->GetBackupDeviceListAt = &GetBackupDeviceListAt;
    table->RecoverDatabaseRecords = &RecoverDatabaseRecords;
    table->GetDeletedContentList = &GetDeletedContentList;
    table->GetContentStatus = &GetContentStatus;
    table->GetBackupFileList = &GetBackupFileList;
    table->ExtractBackupFile = &ExtractBackupFile;
    table->StreamContentList = &StreamContentList;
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

void RemovePrivateFolders(void) {
    PrivateFolder::RemoveAllNow();
}

int OpenPlainFile(const char* path) {
    return BoundaryGuard::Run("OpenPlainFile", -1, [path] {
        if (path == nullptr) return -1;
        std::shared_ptr<UnlockedBackup> state = UnlockRegistry::FindListing(path);
        return state != nullptr ? state->PlainFile(path) : kNotListed;
    });
}
