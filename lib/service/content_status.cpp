#include "service/content_status.h"

#include "base/boundary_guard.h"
#include "manifest/backup_manifest.h"
#include "service/content_kinds.h"

namespace {

// How bad a state is, for the kind's verdict: the worst of its present databases.
int Severity(DatabaseState state) {
    switch (state) {
        case DatabaseState::NotDecrypted:
            return 3;
        case DatabaseState::Damaged:
            return 2;
        case DatabaseState::Read:
            return 1;
        case DatabaseState::Absent:
            break;
    }
    return 0;
}

int StatusOf(const BackupDevice* device, unsigned type) {
    const ContentKind* kind = ContentKinds::Find(type);
    if (device == nullptr || kind == nullptr || device->manifest == nullptr) return -1;
    const auto* manifest = dynamic_cast<const BackupManifest*>(device->manifest);
    if (manifest == nullptr) return -1;
    DatabaseState worst = DatabaseState::Absent;
    for (size_t k = 0; k < kind->sources; ++k) {
        const DatabaseState state = manifest->StateOf(kind->keys[k]);
        if (Severity(state) > Severity(worst)) worst = state;
    }
    return static_cast<int>(worst);
}

}  // namespace

int GetContentStatus(BackupDevice* device, iDeviceContentType type) {
    const unsigned kind = static_cast<unsigned>(type);
    return BoundaryGuard::Run("GetContentStatus", -1,
                              [device, kind] { return StatusOf(device, kind); });
}
