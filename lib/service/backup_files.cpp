/*
 * Every file of a backup, for examiners and scripts: the list straight from the manifest
 * (a second pass over it that tests no backup file), and the extraction of one file by
 * its identifier, decrypted on the way for a protected backup, into a new file that
 * replaces nothing. Two identifiers name the manifest itself, so that a plain copy of a
 * protected backup can be made through the same operation.
 */
#include "service/backup_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

#include "base/boundary_guard.h"
#include "base/exclusive_output.h"
#include "base/quarn_handles.h"
#include "base/vq_exception.h"
#include "manifest/backup_manifest.h"
#include "protection/unlocked_backup.h"

namespace {

const char kManifestDbName[] = "Manifest.db";
const char kManifestMbdbName[] = "Manifest.mbdb";

enum ExtractResult { kDone = 0, kNoSuchFile = 1, kUnreadable = 2, kCannotWrite = 3 };

// "2024-11-10T16:20:00+01:00": the instant in the process's zone with its offset.
std::string IsoTime(int64_t seconds) {
    const time_t t = static_cast<time_t>(seconds);
    struct tm local;
    if (localtime_r(&t, &local) == nullptr) return std::string();
    const long offset = local.tm_gmtoff;
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return text;
}

const char* KindName(BackupFile::Kind kind) {
    switch (kind) {
        case BackupFile::Kind::Folder:
            return "folder";
        case BackupFile::Kind::Link:
            return "link";
        case BackupFile::Kind::File:
            break;
    }
    return "file";
}

void SetString(plist_t dict, const char* key, std::string_view text) {
    plist_dict_set_item(dict, key, plist_new_string(std::string(text).c_str()));
}

plist_t FileDictionary(const BackupFile& file, bool isProtected) {
    plist_t dict = plist_new_dict();
    SetString(dict, "domain", file.domain);
    SetString(dict, "path", file.relativePath);
    SetString(dict, "file_id", file.fileID);
    plist_dict_set_item(dict, "kind", plist_new_string(KindName(file.kind)));
    plist_dict_set_item(dict, "size", plist_new_uint(file.size));
    if (file.modified > 0) SetString(dict, "modified", IsoTime(file.modified));
    if (isProtected) plist_dict_set_item(dict, "protection", plist_new_uint(file.protection));
    return dict;
}

const BackupManifest* ManifestOf(const BackupDevice* device) {
    if (device == nullptr || device->manifest == nullptr) return nullptr;
    if (!device->manifest->IsAlive()) {
        VqException::ThrowObjectNotAliveException();
        return nullptr;
    }
    return static_cast<const BackupManifest*>(device->manifest);
}

plist_t FileList(const BackupDevice* device) {
    const BackupManifest* manifest = ManifestOf(device);
    if (manifest == nullptr) return nullptr;
    PlistPtr list(plist_new_array());
    const bool isProtected = manifest->IsProtected();
    if (!manifest->VisitFiles([&](const BackupFile& file) {
            plist_array_append_item(list.get(), FileDictionary(file, isProtected));
        })) {
        return nullptr;
    }
    return list.release();
}

bool CopyManifest(const std::string& path, int out, int64_t& modified) {
    const int in = UnlockedBackup::OpenBackupFile(path);
    if (in < 0) return false;
    struct stat info;
    if (fstat(in, &info) == 0) modified = info.st_mtime;
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const ssize_t got = read(in, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0 || write(out, buffer, static_cast<size_t>(got)) != got) {
            ok = false;
            break;
        }
    }
    close(in);
    return ok;
}

// The manifest file by its own name: the readable Manifest.db (decrypted when the backup
// encrypts it) or the Manifest.mbdb, whichever the backup has.
bool IsManifestName(const BackupManifest& manifest, const std::string& id) {
    const std::string path = manifest.ManifestPath();
    if (path.empty()) return false;
    const bool db = id == kManifestDbName && path.size() >= 11 &&
                    path.compare(path.size() - 11, 11, kManifestDbName) == 0;
    const bool mbdb = id == kManifestMbdbName && path.size() >= 13 &&
                      path.compare(path.size() - 13, 13, kManifestMbdbName) == 0;
    return db || mbdb;
}

int Extract(const BackupDevice* device, const char* fileId, const char* destination) {
    const BackupManifest* manifest = ManifestOf(device);
    if (manifest == nullptr || fileId == nullptr) return kNoSuchFile;
    const std::string id = fileId;
    const bool wholeManifest = IsManifestName(*manifest, id);
    BackupFile file;
    if (!wholeManifest && !manifest->FindFile(id, file)) return kNoSuchFile;
    if (!wholeManifest && file.kind != BackupFile::Kind::File) return kUnreadable;
    if (destination == nullptr || destination[0] == '\0') return kCannotWrite;
    ExclusiveOutput output;
    errno = 0;
    if (output.Open(destination) != ExclusiveOutput::Result::Opened) return kCannotWrite;
    int64_t modified = file.modified;
    const bool read = wholeManifest ? CopyManifest(manifest->ManifestPath(), output.fd(), modified)
                                    : manifest->WritePlaintext(file, output.fd());
    // A write that found no room is the destination's failure, not the backup's.
    if (!read) return errno == ENOSPC || errno == EDQUOT || errno == EFBIG ? kCannotWrite : kUnreadable;
    return output.Commit(modified) ? kDone : kCannotWrite;
}

}  // namespace

plist_t GetBackupFileList(BackupDevice* device) {
    return BoundaryGuard::Run<plist_t>("GetBackupFileList", nullptr,
                                       [device] { return FileList(device); });
}

int ExtractBackupFile(BackupDevice* device, const char* fileId, const char* destination) {
    return BoundaryGuard::Run("ExtractBackupFile", static_cast<int>(kCannotWrite),
                              [&] { return Extract(device, fileId, destination); });
}
