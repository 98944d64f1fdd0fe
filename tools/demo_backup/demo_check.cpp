/*
 * The read-back check: $HOME is pointed at the demo home for the listing, then restored.
 */
#include "demo_check.h"

#include <plist/plist.h>

#include <cstdio>

#include "fixture/backup_builder.h"
#include "service/service.h"

namespace {

struct KindName {
    iDeviceContentType type;
    const char* name;
};

// The program's load order, contacts first (calls and messages look names up in them).
const KindName kKinds[] = {{CT_CONTACT, "contacts"},
                           {CT_CALL_HISTORY, "calls"},
                           {CT_NOTE, "notes"},
                           {CT_SAFARI, "safari"},
                           {CT_CALENDAR, "calendar"},
                           {CT_REMINDER, "reminders"},
                           {CT_SMS, "conversations"},
                           {CT_SMS_ATTACHMENT, "attachments"},
                           {CT_VOICE_MEMO, "voice memos"},
                           {CT_CAMERA_ROLL, "camera roll"},
                           {CT_PHOTO, "photos"}};

}  // namespace

bool DemoCheck::Run(const std::string& home) {
    fixture::ScopedHome scopedHome(home);
    DataRecoveryService* service = CreateDataRecoveryService();
    if (service == nullptr) return false;
    BackupDevice* list = service->GetBackupDeviceList();
    int backups = 0;
    bool complete = true;
    for (BackupDevice* device = list; device != nullptr; device = device->next) {
        ++backups;
        service->AnalyzeBackup(device);
        std::printf("%s (%s, %s):\n ", device->deviceName ? device->deviceName : "?",
                    device->manifestKind == 1 ? "Manifest.db" : "Manifest.mbdb",
                    device->productVersion ? device->productVersion : "?");
        for (const KindName& kind : kKinds) {
            plist_t items = service->GetContentList(device, kind.type);
            const uint32_t count = items != nullptr ? plist_array_get_size(items) : 0;
            if (items != nullptr) plist_free(items);
            complete = complete && count > 0;
            std::printf(" %u %s", count, kind.name);
        }
        std::printf("\n");
    }
    service->FreeBackupDevice(list);
    FreeiDeviceBackupService(service);
    return backups >= 3 && complete;
}
