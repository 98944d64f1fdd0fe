#include "service/backup_analysis.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "base/boundary_guard.h"
#include "base/spare_cores.h"
#include "base/vq_exception.h"
#include "kinds/calendar.h"
#include "kinds/call_history.h"
#include "kinds/contact.h"
#include "kinds/history.h"
#include "kinds/note.h"
#include "kinds/photo.h"
#include "kinds/recording.h"
#include "kinds/sms.h"
#include "kinds/sms_attachment.h"
#include "manifest/backup_manifest.h"
#include "service/content_preparation.h"
#include "service/unlock_registry.h"

namespace {

// The preparation of each analysed record. One record is used by one thread at a time,
// but different records may be used by different threads. Never destroyed, so that no
// worker is joined while the process exits.
std::mutex preparationsMutex;
auto* const preparations = new std::map<const BackupDevice*, std::unique_ptr<ContentPreparation>>;

ContentPreparation* PreparationOf(const BackupDevice* device) {
    std::lock_guard<std::mutex> lock(preparationsMutex);
    auto found = preparations->find(device);
    return found == preparations->end() ? nullptr : found->second.get();
}

// A program may exit with records it never freed: their workers stop first, before
// the handlers and objects of exit they might still use are gone.
void StopEveryPreparation() {
    std::lock_guard<std::mutex> lock(preparationsMutex);
    for (auto& entry : *preparations) entry.second->Stop();
}

// Stops the record's workers before the extractors they use go.
void StopPreparation(const BackupDevice* device) {
    std::unique_ptr<ContentPreparation> stopped;
    {
        std::lock_guard<std::mutex> lock(preparationsMutex);
        auto found = preparations->find(device);
        if (found == preparations->end()) return;
        stopped = std::move(found->second);
        preparations->erase(found);
    }
}

template <typename T>
void DeleteField(T*& field) {
    delete field;
    field = nullptr;
}

// Releases what an analysis created. The call-history and message extractors only borrow
// the contacts extractor, so it is deleted once, through its own field. The manifest goes
// last: the contacts extractor may still be reading ahead through it until it is deleted.
void ReleaseAnalysis(BackupDevice* device) {
    StopPreparation(device);
    DeleteField(device->callHistory);
    DeleteField(device->contact);
    DeleteField(device->sms);
    DeleteField(device->smsAttachment);
    DeleteField(device->note);
    DeleteField(device->history);
    DeleteField(device->calendar);
    DeleteField(device->recording);
    DeleteField(device->photo);
    DeleteField(device->manifest);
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

// The order a window shows the kinds in: contacts first, since calls and messages take
// names from them.
const iDeviceContentType kPreparationOrder[] = {
    CT_CONTACT, CT_CALL_HISTORY,   CT_NOTE,       CT_SAFARI,      CT_CALENDAR, CT_REMINDER,
    CT_SMS,     CT_SMS_ATTACHMENT, CT_VOICE_MEMO, CT_CAMERA_ROLL, CT_PHOTO,
};

// The kinds in preparation order, those served by one extractor in one group: an
// extractor keeps what it read for its kinds, so one thread at a time may use it.
std::vector<std::vector<unsigned>> ExtractorGroups(const BackupDevice* device) {
    std::vector<std::vector<unsigned>> groups;
    for (iDeviceContentType type : kPreparationOrder) {
        const unsigned kind = static_cast<unsigned>(type);
        Kind* extractor = kRoutes[kind].extractor(device);
        auto same = std::find_if(groups.begin(), groups.end(), [&](const auto& group) {
            return kRoutes[group.front()].extractor(device) == extractor;
        });
        if (same != groups.end()) {
            same->push_back(kind);
        } else {
            groups.push_back({kind});
        }
    }
    return groups;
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

// The manifest's path structures are built alongside, for the lists of files further on.
void StartPreparation(BackupDevice* device, BackupManifest* manifest) {
    auto preparation = std::make_unique<ContentPreparation>(
        [device](unsigned kind) { return ContentList(device, kind); }, ExtractorGroups(device),
        SpareCores::Count(), [manifest] { manifest->PrepareLookups(); });
    static std::once_flag atExit;
    std::call_once(atExit, [] { std::atexit(&StopEveryPreparation); });
    std::lock_guard<std::mutex> lock(preparationsMutex);
    (*preparations)[device] = std::move(preparation);
}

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
    const int read = manifest->Read(device->backupPath);
    StartPreparation(device, manifest);
    return read;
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
    return BoundaryGuard::Run<plist_t>("GetContentList", nullptr, [device, index] {
        ContentPreparation* preparation = PreparationOf(device);
        return preparation != nullptr ? preparation->Take(index) : ContentList(device, index);
    });
}

void FreeBackupDevice(BackupDevice* list) {
    BoundaryGuard::Run("FreeBackupDevice", [list] { FreeList(list); });
}
