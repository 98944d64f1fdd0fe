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
#include <string>

#include "base/boundary_guard.h"
#include "base/exclusive_output.h"
#include "base/vq_exception.h"
#include "base/vq_tool.h"
#include "manifest/backup_manifest.h"
#include "service/file_list_builder.h"

namespace {

const char kManifestDbName[] = "Manifest.db";
const char kManifestMbdbName[] = "Manifest.mbdb";

enum ExtractResult { kDone = 0, kNoSuchFile = 1, kUnreadable = 2, kCannotWrite = 3 };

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
    return FileListBuilder::Make(
        manifest->IsProtected(),
        [manifest](const FileListBuilder::Visit& visit) { return manifest->VisitFiles(visit); });
}

bool CopyManifest(const std::string& path, int out, int64_t& modified) {
    const int in = VQOpenRegularDescriptor(path.c_str());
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
    if (!read)
        return errno == ENOSPC || errno == EDQUOT || errno == EFBIG ? kCannotWrite : kUnreadable;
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
