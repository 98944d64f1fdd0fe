#include "service/backup_discovery.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/boundary_guard.h"
#include "base/date_text.h"
#include "base/platform_paths.h"
#include "base/plist_file.h"
#include "base/quarn_handles.h"
#include "base/vq_tool.h"
#include "manifest/backup_manifest.h"
#include "service/backup_analysis.h"

namespace {

// A copy of the string value under key (cut at a NUL it holds), or null when absent or
// not a string.
char* CopyStringValue(plist_t dict, const char* key) {
    std::string value;
    if (!PlistStringText(plist_dict_get_item(dict, key), &value)) return nullptr;
    return strdup(value.c_str());
}

bool IsNullOrEmpty(const char* text) {
    return text == nullptr || text[0] == '\0';
}

// Replaces field with the value under key unless field already holds a non-empty text or
// the value is absent.
void FillIfEmpty(char*& field, plist_t dict, const char* key) {
    if (!IsNullOrEmpty(field)) return;
    char* value = CopyStringValue(dict, key);
    if (value == nullptr) return;
    std::free(field);
    field = value;
}

// The date under key as local text (the plist library gives seconds since 2001), or null.
char* DateText(plist_t dict, const char* key) {
    plist_t node = plist_dict_get_item(dict, key);
    if (node == nullptr || plist_get_node_type(node) != PLIST_DATE) return nullptr;
    int32_t seconds = 0;
    int32_t micros = 0;
    plist_get_date_val(node, &seconds, &micros);
    return Convert2001GMTtoDate(seconds);
}

PlistPtr ReadDictionary(const std::string& path) {
    PlistPtr tree(ReadPlist(path.c_str()));
    if (tree && plist_get_node_type(tree.get()) != PLIST_DICT) tree.reset();
    return tree;
}

void StoreInfoPlist(BackupDevice* device, plist_t info) {
    device->deviceName = CopyStringValue(info, "Device Name");
    device->lastBackupDate = DateText(info, "Last Backup Date");
    device->serialNumber = CopyStringValue(info, "Serial Number");
    device->productName = CopyStringValue(info, "Product Name");
    device->productType = CopyStringValue(info, "Product Type");
    device->productVersion = CopyStringValue(info, "Product Version");
    device->uniqueIdentifier = CopyStringValue(info, "Unique Identifier");
}

void StoreManifestPlist(BackupDevice* device, plist_t manifest) {
    plist_t encrypted = plist_dict_get_item(manifest, "IsEncrypted");
    if (encrypted != nullptr && plist_get_node_type(encrypted) == PLIST_BOOLEAN) {
        uint8_t flag = 0;
        plist_get_bool_val(encrypted, &flag);
        device->isEncrypted = flag != 0 ? 1 : 0;
    }
    if (IsNullOrEmpty(device->lastBackupDate)) {
        char* date = DateText(manifest, "Date");
        if (date != nullptr) {
            std::free(device->lastBackupDate);
            device->lastBackupDate = date;
        }
    }
    plist_t lockdown = plist_dict_get_item(manifest, "Lockdown");
    if (lockdown == nullptr || plist_get_node_type(lockdown) != PLIST_DICT) return;
    FillIfEmpty(device->deviceName, lockdown, "DeviceName");
    FillIfEmpty(device->serialNumber, lockdown, "SerialNumber");
    FillIfEmpty(device->productType, lockdown, "ProductType");
    FillIfEmpty(device->uniqueIdentifier, lockdown, "UniqueDeviceID");
    FillIfEmpty(device->productVersion, lockdown, "ProductVersion");
}

// The manifest kind of folder (Manifest.mbdb preferred when both exist), -1 for neither.
int ManifestKindOf(const std::string& folder) {
    if (VQIsFileExists((folder + "Manifest.mbdb").c_str())) {
        return static_cast<int>(ManifestType::Mbdb);
    }
    if (VQIsFileExists((folder + "Manifest.db").c_str())) return static_cast<int>(ManifestType::Db);
    return -1;
}

// Links a new record for the backup folder (ending in "/") at *tail, then fills it; false
// when out of memory. Linked first, so a failure while filling leaves it to the list's owner.
bool AppendRecord(BackupDevice*** tail, const std::string& folder, int kind) {
    auto* device = static_cast<BackupDevice*>(std::calloc(1, sizeof(BackupDevice)));
    if (device == nullptr) return false;
    **tail = device;
    *tail = &device->next;
    device->backupPath = strdup(folder.c_str());
    device->manifestKind = kind;
    StoreBackupDeviceInfo(device);
    return true;
}

// The backups of any folder: the folder itself when it holds a manifest, else those
// directly under it.
void AppendBackupsAt(const char* folder, BackupDevice** list) {
    if (folder == nullptr || folder[0] == '\0') return;
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (!IsFolder(path)) return;
    const std::string asBackup = path == "/" ? path : path + "/";
    const int kind = ManifestKindOf(asBackup);
    if (kind < 0) {
        AppendBackups(path, list);
        return;
    }
    BackupDevice** tail = list;
    while (*tail != nullptr) tail = &(*tail)->next;
    AppendRecord(&tail, asBackup, kind);
}

}  // namespace

void AppendBackups(const std::string& root, BackupDevice** list) {
    BackupDevice** tail = list;
    while (*tail != nullptr) tail = &(*tail)->next;
    // "/" itself would otherwise give "//name".
    const std::string base = root == "/" ? std::string() : root;
    for (const std::string& name : ListFolder(root)) {
        const std::string full = base + "/" + name;
        if (!IsFolder(full)) continue;
        const std::string folder = full + "/";
        int kind = ManifestKindOf(folder);
        if (kind < 0) continue;
        if (!AppendRecord(&tail, folder, kind)) break;
    }
}

void StoreBackupDeviceInfo(BackupDevice* device) {
    if (device == nullptr || device->backupPath == nullptr) return;
    const std::string folder = device->backupPath;
    if (PlistPtr info = ReadDictionary(folder + "Info.plist")) StoreInfoPlist(device, info.get());
    if (PlistPtr manifest = ReadDictionary(folder + "Manifest.plist")) {
        StoreManifestPlist(device, manifest.get());
    }
}

BackupDevice* GetBackupDeviceListAt(const char* folder) {
    BackupDevice* head = nullptr;
    bool listed = BoundaryGuard::Run("GetBackupDeviceListAt", false, [&head, folder] {
        AppendBackupsAt(folder, &head);
        return true;
    });
    if (listed) return head;
    FreeBackupDevice(head);
    return nullptr;
}

BackupDevice* GetBackupDeviceList() {
    BackupDevice* head = nullptr;
    bool listed = BoundaryGuard::Run("GetBackupDeviceList", false, [&head] {
        AppendBackups(BackupRootPath(), &head);
        return true;
    });
    if (listed) return head;
    FreeBackupDevice(head);
    return nullptr;
}
