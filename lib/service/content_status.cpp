#include "service/content_status.h"

#include <initializer_list>

#include "base/boundary_guard.h"
#include "manifest/backup_manifest.h"

namespace {

typedef std::initializer_list<DatabaseKey> Keys;

// The databases each kind is read from, indexed by iDeviceContentType.
const Keys kKindDatabases[] = {
    {DatabaseKey::CallHistory, DatabaseKey::CallHistoryStore, DatabaseKey::CallHistoryStoreOlder},
    {DatabaseKey::Contact},
    {DatabaseKey::Sms},
    {DatabaseKey::Sms},
    {DatabaseKey::Note, DatabaseKey::NoteStore},
    {DatabaseKey::SafariHistoryPlist, DatabaseKey::SafariHistoryDb, DatabaseKey::SafariBookmark},
    {DatabaseKey::Calendar},
    {DatabaseKey::Calendar, DatabaseKey::ReminderStore},
    {DatabaseKey::Recording, DatabaseKey::CloudRecording, DatabaseKey::CloudRecordingGroup},
    {DatabaseKey::Photo},
    {DatabaseKey::Photo},
};
const unsigned kKindCount = sizeof kKindDatabases / sizeof kKindDatabases[0];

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

int StatusOf(const BackupDevice* device, unsigned kind) {
    if (device == nullptr || kind >= kKindCount || device->manifest == nullptr) return -1;
    const auto* manifest = dynamic_cast<const BackupManifest*>(device->manifest);
    if (manifest == nullptr) return -1;
    DatabaseState worst = DatabaseState::Absent;
    for (DatabaseKey key : kKindDatabases[kind]) {
        const DatabaseState state = manifest->StateOf(key);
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
