#include "bridge/domain_quarn.h"

#include <plist/plist.h>
#include <syslog.h>
#include <wx/event.h>

#include <exception>
#include <memory>

#include "base/quarn_handles.h"
#include "bridge/deleted_list.h"
#include "bridge/device.h"
#include "bridge/dh_thread_event.h"
#include "bridge/kind_table.h"
#include "bridge/load_task_obj.h"
#include "bridge/task_thread.h"
#include "bridge/thumbnail_load.h"
#include "bridge/thumbnail_task.h"
#include "common/string_util.h"
#include "picture/thumbnail_maker.h"

DataRecoveryService* DomainQuarn::service = nullptr;

namespace {

// Writes what escaped a library call to the system log: the library must not throw, and a
// worker thread or the event loop must never see it when it does.
void LogEscaped(const char* call) {
    try {
        throw;
    } catch (const std::exception& error) {
        syslog(LOG_ERR, "%s: exception from the library: %s", call, error.what());
    } catch (...) {
        syslog(LOG_ERR, "%s: unknown exception from the library", call);
    }
}

// The library's list of one kind, or null when the device cannot be asked.
// An exception from the library counts as an empty list.
PlistPtr FetchContentList(Device* device, iDeviceContentType type) {
    if (DomainQuarn::service == nullptr || !device->IsAlive() || device->backup == nullptr)
        return PlistPtr();
    try {
        return PlistPtr(DomainQuarn::service->GetContentList(device->backup, type));
    } catch (...) {
        LogEscaped("GetContentList");
        return PlistPtr();
    }
}

// Whether the kind's list just fetched is all the backup holds (GetContentStatus); 0 when
// this library cannot say, and for its own failures, which the empty list shows already.
int FetchContentStatus(Device* device, iDeviceContentType type) {
    if (DomainQuarn::service == nullptr || DomainQuarn::service->GetContentStatus == nullptr ||
        !device->IsAlive() || device->backup == nullptr)
        return 0;
    try {
        const int status = DomainQuarn::service->GetContentStatus(device->backup, type);
        return status > 0 ? status : 0;
    } catch (...) {
        LogEscaped("GetContentStatus");
        return 0;
    }
}

// One step of the load: fetches the kind's list, converts every dictionary into a record
// and queues the new (possibly empty) RecordList with event id eventId. A list that is not
// an array, and elements that are not dictionaries, count as nothing found.
void LoadKind(Device* device, wxEvtHandler* handler, const KindDescriptor& kind) {
    PlistPtr list = FetchContentList(device, kind.type);
    RecordList* records = new RecordList;
    plist_t array = list.get();
    if (array != nullptr && plist_get_node_type(array) == PLIST_ARRAY) {
        const uint32_t count = plist_array_get_size(array);
        records->reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            plist_t dict = plist_array_get_item(array, i);
            if (plist_get_node_type(dict) == PLIST_DICT)
                records->push_back(KindTable::MakeRecord(kind, dict));
        }
    }
    list.reset();
    handler->QueueEvent(new DhThreadEvent(wxEVT_THREAD, kind.type, records));
}

// The library's deleted items of one kind, or null when this library has none to give.
PlistPtr FetchDeletedList(Device* device, iDeviceContentType type) {
    if (DomainQuarn::service == nullptr || DomainQuarn::service->GetDeletedContentList == nullptr ||
        !device->IsAlive() || device->backup == nullptr)
        return PlistPtr();
    try {
        return PlistPtr(DomainQuarn::service->GetDeletedContentList(device->backup, type));
    } catch (...) {
        LogEscaped("GetDeletedContentList");
        return PlistPtr();
    }
}

// One step of the deleted items' load, after every live list: the kind's deleted items as
// records with where each was found.
void LoadDeletedKind(Device* device, wxEvtHandler* handler, const KindDescriptor& kind) {
    PlistPtr list = FetchDeletedList(device, kind.type);
    auto* deleted = new DeletedList;
    deleted->Read(kind, list.get());
    list.reset();
    handler->QueueEvent(new DhThreadEvent(wxEVT_THREAD, kDeletedListEventId + kind.type, deleted));
}

// One new Device per record of a library list, in the list's order.
std::vector<Device*> MakeDevices(BackupDevice* list) {
    std::vector<Device*> devices;
    for (BackupDevice* b = list; b != nullptr; b = b->next) {
        Device* device = new Device;
        device->deviceName = StringUtil::NullToEmptyString(b->deviceName);
        device->lastBackupDate = StringUtil::NullToEmptyString(b->lastBackupDate);
        device->serialNumber = StringUtil::NullToEmptyString(b->serialNumber);
        device->productName = StringUtil::NullToEmptyString(b->productName);
        device->productType = StringUtil::NullToEmptyString(b->productType);
        device->productVersion = StringUtil::NullToEmptyString(b->productVersion);
        device->uniqueIdentifier = StringUtil::NullToEmptyString(b->uniqueIdentifier);
        device->isEncrypted = b->isEncrypted;
        device->backup = b;
        devices.push_back(device);
    }
    return devices;
}

}  // namespace

void DomainQuarn::InitQuarnService() {
    try {
        service = CreateDataRecoveryService();
        // A protected backup's picture is decrypted only while its thumbnail is made.
        ThumbnailMaker::SetOpener(&OpenPlainFile);
    } catch (...) {
        LogEscaped("CreateDataRecoveryService");
        service = nullptr;
    }
}

void DomainQuarn::FreeQuarnService() {
    try {
        if (service != nullptr) FreeiDeviceBackupService(service);
    } catch (...) {
        LogEscaped("FreeiDeviceBackupService");
    }
    service = nullptr;
}

int DomainQuarn::LoadEventCount() {
    const bool deleted = service != nullptr && service->GetDeletedContentList != nullptr;
    const bool statuses = service != nullptr && service->GetContentStatus != nullptr;
    return KindTable::kCount * (deleted ? 2 : 1) + (statuses ? 1 : 0);
}

std::vector<Device*> DomainQuarn::GetBackupDevices() {
    if (service == nullptr) return std::vector<Device*>();
    BackupDevice* list = nullptr;
    try {
        list = service->GetBackupDeviceList();
    } catch (...) {
        LogEscaped("GetBackupDeviceList");
    }
    return MakeDevices(list);
}

std::vector<Device*> DomainQuarn::GetBackupDevicesAt(const wxString& folder) {
    if (service == nullptr || service->GetBackupDeviceListAt == nullptr || folder.empty())
        return std::vector<Device*>();
    BackupDevice* list = nullptr;
    try {
        list = service->GetBackupDeviceListAt(StringUtil::ToUtf8(folder).c_str());
    } catch (...) {
        LogEscaped("GetBackupDeviceListAt");
    }
    return MakeDevices(list);
}

int DomainQuarn::UnlockBackup(BackupDevice* backup, const char* password) {
    if (service == nullptr || service->UnlockBackup == nullptr || password == nullptr) return -1;
    return service->UnlockBackup(backup, password);
}

void DomainQuarn::StopUnlock(BackupDevice* backup) {
    if (service == nullptr || service->UnlockBackup == nullptr || backup == nullptr) return;
    service->UnlockBackup(backup, nullptr);
}

void DomainQuarn::LoadKindData(void* data) {
    std::unique_ptr<LoadTaskObj> task(static_cast<LoadTaskObj*>(data));
    Device* device = task->device;
    // Whatever AnalyzeBackup reports, every kind still reports (empty when unreadable).
    int analyzed = 0;
    if (service != nullptr && device->IsAlive() && device->backup != nullptr) {
        try {
            analyzed = service->AnalyzeBackup(device->backup);
        } catch (...) {
            LogEscaped("AnalyzeBackup");
        }
    }
    // A manifest that cannot be read would show every kind empty, like an empty phone:
    // the user is told instead.
    if (analyzed == 0) {
        wxThreadEvent* unreadable = new wxThreadEvent(wxEVT_THREAD, kBackupUnreadableEventId);
        const bool mbdb = device->backup != nullptr && device->backup->manifestKind == 0;
        unreadable->SetString(mbdb ? "Manifest.mbdb" : "Manifest.db");
        task->handler->QueueEvent(unreadable);
        return;
    }
    for (iDeviceContentType type : KindTable::LoadOrder()) {
        // A closing window waits for this task; the kinds not yet read are not needed.
        if (TaskThread::StopRequested()) return;
        LoadKind(device, task->handler, *KindTable::Find(type));
    }
    // Whether each list is all the backup holds: a check of every database, after every
    // live count, which thus comes as fast as before.
    if (service->GetContentStatus != nullptr) {
        ContentStatuses statuses = {};
        for (iDeviceContentType type : KindTable::LoadOrder()) {
            statuses[type] = FetchContentStatus(device, type);
        }
        wxThreadEvent* said = new wxThreadEvent(wxEVT_THREAD, kContentStatusEventId);
        said->SetPayload(statuses);
        task->handler->QueueEvent(said);
    }
    // The deleted items come after them; a library without them sends none.
    if (service->GetDeletedContentList == nullptr) return;
    for (iDeviceContentType type : KindTable::LoadOrder()) {
        if (TaskThread::StopRequested()) return;
        LoadDeletedKind(device, task->handler, *KindTable::Find(type));
    }
}

void DomainQuarn::LoadImageShow(void* data) {
    std::unique_ptr<ThumbnailTask> task(static_cast<ThumbnailTask*>(data));
    ThumbnailLoad::Run(*task);
}
