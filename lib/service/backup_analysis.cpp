#include "service/backup_analysis.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "base/boundary_guard.h"
#include "base/quarn_handles.h"
#include "base/spare_cores.h"
#include "base/vq_exception.h"
#include "kinds/kind.h"
#include "manifest/backup_manifest.h"
#include "service/content_kinds.h"
#include "service/content_preparation.h"
#include "service/unlock_registry.h"

namespace {

// The preparation of each analysed record, whose stop flag every thread working for the
// record answers to. One record is used by one thread at a time, but different records
// may be used by different threads. Never destroyed, so that no worker is joined while
// the process exits.
std::mutex preparationsMutex;
auto* const preparations = new std::map<const BackupDevice*, std::unique_ptr<ContentPreparation>>;
bool exiting = false;  // under preparationsMutex: exit has begun, no worker may start

ContentPreparation* PreparationOf(const BackupDevice* device) {
    std::lock_guard<std::mutex> lock(preparationsMutex);
    auto found = preparations->find(device);
    return found == preparations->end() ? nullptr : found->second.get();
}

// A program may exit with records it never freed, and with a thread still reading lists:
// their workers stop first, before the handlers and objects of exit they might still use
// are gone, and none starts from then on; the threads the extractors and manifests
// started stop at their next step.
void StopEveryPreparation() {
    std::lock_guard<std::mutex> lock(preparationsMutex);
    exiting = true;
    for (auto& entry : *preparations) entry.second->Stop();
}

// Takes the record's preparation out, its workers stopped.
std::unique_ptr<ContentPreparation> StopPreparation(const BackupDevice* device) {
    std::unique_ptr<ContentPreparation> stopped;
    {
        std::lock_guard<std::mutex> lock(preparationsMutex);
        auto found = preparations->find(device);
        if (found == preparations->end()) return nullptr;
        stopped = std::move(found->second);
        preparations->erase(found);
    }
    stopped->Stop();
    return stopped;
}

// Releases what an analysis created: the workers stop first, then the extractors go
// (their threads, stopped too, with them), then the manifest they read through, and the
// preparation whose stop flag they all answered to last.
void ReleaseAnalysis(BackupDevice* device) {
    std::unique_ptr<ContentPreparation> preparation = StopPreparation(device);
    ContentKinds::ReleaseExtractors(device);
    delete device->manifest;
    device->manifest = nullptr;
}

// index: the iDeviceContentType as a number, so that a value outside the enumeration is
// never held as one.
plist_t ContentList(BackupDevice* device, unsigned index) {
    const ContentKind* kind = device != nullptr ? ContentKinds::Find(index) : nullptr;
    if (kind == nullptr) return nullptr;
    Kind* extractor = kind->Extractor(device);
    if (extractor == nullptr) return nullptr;
    if (!extractor->IsAlive()) {
        VqException::ThrowObjectNotAliveException();
        return nullptr;
    }
    plist_t list = nullptr;
    try {
        list = extractor->FindContent(device, kind->flag);
    } catch (...) {
        ContentKinds::RenewIfStopped(device, *kind);
        throw;
    }
    ContentKinds::RenewIfStopped(device, *kind);
    return list;
}

// The stream of one kind made on the caller's thread, as ContentList makes its list.
bool StreamOwnList(BackupDevice* device, const ContentKind& kind, const Kind::ItemSink& sink) {
    Kind* extractor = kind.Extractor(device);
    if (!extractor->IsAlive()) {
        VqException::ThrowObjectNotAliveException();
        return false;
    }
    bool complete = false;
    try {
        complete = extractor->StreamContent(device, kind.flag, sink);
    } catch (...) {
        ContentKinds::RenewIfStopped(device, kind);
        throw;
    }
    ContentKinds::RenewIfStopped(device, kind);
    return complete;
}

// -1 for a type the kind table lacks or an unanalysed record, 1 when record stopped the
// stream, else 0. A list a worker already prepared is handed over from there.
int StreamList(BackupDevice* device, unsigned index, const Kind::ItemSink& sink) {
    const ContentKind* kind = device != nullptr ? ContentKinds::Find(index) : nullptr;
    if (kind == nullptr || kind->Extractor(device) == nullptr) return -1;
    ContentPreparation* preparation = PreparationOf(device);
    plist_t prepared = nullptr;
    if (preparation == nullptr || !preparation->TakePrepared(index, &prepared))
        return StreamOwnList(device, *kind, sink) ? 0 : 1;
    PlistPtr list(prepared);
    const uint32_t count = list ? plist_array_get_size(list.get()) : 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!sink(plist_array_get_item(list.get(), i))) return 1;
    }
    return 0;
}

// The preparation is registered before the extractors are made, so that the stop flag
// they are given lives for as long as they do. The manifest's path structures are built
// alongside the lists, for the lists of files further on.
const std::atomic<bool>* StartPreparation(BackupDevice* device) {
    auto preparation = std::make_unique<ContentPreparation>(
        [device](unsigned kind) { return ContentList(device, kind); }, ContentKinds::Groups(),
        SpareCores::Count(),
        [device](const std::atomic<bool>* stop) {
            if (device->manifest != nullptr)
                static_cast<BackupManifest*>(device->manifest)->PrepareLookups(stop);
        });
    const std::atomic<bool>* stop = preparation->StopFlag();
    static std::once_flag atExit;
    std::call_once(atExit, [] { std::atexit(&StopEveryPreparation); });
    std::lock_guard<std::mutex> lock(preparationsMutex);
    if (exiting) preparation->Stop();
    (*preparations)[device] = std::move(preparation);
    return stop;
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
    ContentKinds::CreateExtractors(device, StartPreparation(device));
    return manifest->Analyze(device->backupPath);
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

plist_t GetDeletedContentList(BackupDevice* device, iDeviceContentType type) {
    const unsigned index = static_cast<unsigned>(type);
    return BoundaryGuard::Run<plist_t>("GetDeletedContentList", nullptr, [device, index] {
        const ContentKind* kind = device != nullptr ? ContentKinds::Find(index) : nullptr;
        Kind* extractor = kind != nullptr ? kind->Extractor(device) : nullptr;
        if (extractor == nullptr) return plist_t{nullptr};
        return extractor->FindDeletedContent(device, kind->flag);
    });
}

int StreamContentList(BackupDevice* device, iDeviceContentType type,
                      int (*record)(void* context, plist_t item), void* context) {
    const unsigned index = static_cast<unsigned>(type);
    return BoundaryGuard::Run("StreamContentList", -1, [=] {
        if (record == nullptr) return -1;
        // The caller's record must not unwind through the library: it is plain C.
        return StreamList(device, index, [=](plist_t item) { return record(context, item) == 0; });
    });
}

void FreeBackupDevice(BackupDevice* list) {
    BoundaryGuard::Run("FreeBackupDevice", [list] { FreeList(list); });
}
