#include "backup_analysis.h"

#include <cstdlib>
#include <memory>

#include "backup_manifest.h"
#include "boundary_guard.h"
#include "calendar.h"
#include "call_history.h"
#include "contact.h"
#include "history.h"
#include "note.h"
#include "photo.h"
#include "recording.h"
#include "sms.h"
#include "sms_attachment.h"
#include "unlock_registry.h"
#include "vq_exception.h"

namespace {

template <typename T>
void DeleteField(T*& field) {
    delete field;
    field = nullptr;
}

// Releases what an analysis created. The call-history and message extractors only borrow
// the contacts extractor, so it is deleted once, through its own field.
void ReleaseAnalysis(BackupDevice* device) {
    DeleteField(device->manifest);
    DeleteField(device->callHistory);
    DeleteField(device->contact);
    DeleteField(device->sms);
    DeleteField(device->smsAttachment);
    DeleteField(device->note);
    DeleteField(device->history);
    DeleteField(device->calendar);
    DeleteField(device->recording);
    DeleteField(device->photo);
}

void CreateExtractors(BackupDevice* device) {
    device->callHistory = new CallHistory();
    device->sms = new Sms();
    device->contact = new Contact();
    device->callHistory->contact = device->contact;
    device->sms->contact = device->contact;
    device->calendar = new Calendar();
    device->note = new Note();
    device->photo = new Photo();
    device->history = new History();
    device->smsAttachment = new SmsAttachment();
    device->recording = new Recording();
}

struct Route {
    Kind* (*extractor)(const BackupDevice*);
    int flag;
};

// Indexed by iDeviceContentType.
const Route kRoutes[] = {
    {[](const BackupDevice* d) -> Kind* { return d->callHistory; }, 0},
    {[](const BackupDevice* d) -> Kind* { return d->contact; }, 0},
    {[](const BackupDevice* d) -> Kind* { return d->sms; }, 0},
    {[](const BackupDevice* d) -> Kind* { return d->smsAttachment; }, 0},
    {[](const BackupDevice* d) -> Kind* { return d->note; }, 0},
    {[](const BackupDevice* d) -> Kind* { return d->history; }, 0},
    {[](const BackupDevice* d) -> Kind* { return d->calendar; }, 1},
    {[](const BackupDevice* d) -> Kind* { return d->calendar; }, 0},
    {[](const BackupDevice* d) -> Kind* { return d->recording; }, 0},
    {[](const BackupDevice* d) -> Kind* { return d->photo; }, 1},
    {[](const BackupDevice* d) -> Kind* { return d->photo; }, 0},
};
const unsigned kRouteCount = sizeof kRoutes / sizeof kRoutes[0];

int Analyze(BackupDevice* device, BackupManifest::FileChecks checks) {
    if (device == nullptr || device->backupPath == nullptr) return 0;
    ReleaseAnalysis(device);
    std::unique_ptr<BackupManifest> reader = BackupManifest::Create(device->manifestKind);
    if (reader == nullptr) return 0;
    reader->SetFileChecks(checks);
    // A protected backup is read through its unlocked state, or, while locked, not at all.
    reader->SetProtection(device->isEncrypted != 0, UnlockRegistry::Find(device));
    BackupManifest* manifest = reader.get();
    device->manifest = reader.release();
    CreateExtractors(device);
    return manifest->Read(device->backupPath);
}

// index: the iDeviceContentType as a number, so that a value outside the enumeration is
// never held as one.
plist_t ContentList(BackupDevice* device, unsigned index) {
    if (device == nullptr || index >= kRouteCount) return nullptr;
    Kind* extractor = kRoutes[index].extractor(device);
    if (extractor == nullptr) return nullptr;
    if (!extractor->IsAlive()) {
        VqException::ThrowObjectNotAliveException();
        return nullptr;
    }
    return extractor->FindContent(device, kRoutes[index].flag);
}

void FreeList(BackupDevice* list) {
    while (list != nullptr) {
        std::free(list->lastBackupDate);
        ReleaseAnalysis(list);
        UnlockRegistry::Forget(list);
        std::free(list->backupPath);
        std::free(list->deviceName);
        std::free(list->serialNumber);
        std::free(list->productName);
        std::free(list->productType);
        std::free(list->productVersion);
        std::free(list->uniqueIdentifier);
        BackupDevice* next = list->next;
        std::free(list);
        list = next;
    }
}

}  // namespace

int AnalyzeBackup(BackupDevice* device) {
    return BoundaryGuard::Run("AnalyzeBackup", 0, [device] {
        return Analyze(device, BackupManifest::FileChecks::WhenNeeded);
    });
}

int AnalyzeBackupTestingEveryFile(BackupDevice* device) {
    return BoundaryGuard::Run("AnalyzeBackup", 0, [device] {
        return Analyze(device, BackupManifest::FileChecks::WhileReading);
    });
}

plist_t GetContentList(BackupDevice* device, iDeviceContentType type) {
    const unsigned index = static_cast<unsigned>(type);
    return BoundaryGuard::Run<plist_t>("GetContentList", nullptr,
                                       [device, index] { return ContentList(device, index); });
}

void FreeBackupDevice(BackupDevice* list) {
    BoundaryGuard::Run("FreeBackupDevice", [list] { FreeList(list); });
}
