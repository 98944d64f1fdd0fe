/*
 * libFuzzer target for the property lists a backup brings: each input becomes the
 * Info.plist and the Manifest.plist of one scratch backup folder (read by discovery) and
 * its Safari History.plist (read by the Safari extractor). Every text that comes out is
 * then read back with the plist library's plain getters, which abort on a string whose
 * length disagrees with its bytes, so a NUL that leaks into a content list is a crash.
 */
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "base/quarn_handles.h"
#include "fixture/plist_text.h"
#include "kinds/history.h"
#include "scratch_folder.h"
#include "service/backup_analysis.h"
#include "service/backup_discovery.h"

namespace {

const ScratchFolder& Folder() {
    static const ScratchFolder folder("plist_fuzz_");
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const char* name : {"Info.plist", "Manifest.plist", "History.plist"}) {
        Folder().Write(name, data, size);
    }
    auto* device = static_cast<BackupDevice*>(calloc(1, sizeof(BackupDevice)));
    device->backupPath = strdup(Folder().path().c_str());
    StoreBackupDeviceInfo(device);
    if (device->isEncrypted != 0 && device->isEncrypted != 1) abort();
    FreeBackupDevice(device);

    PlistPtr list(plist_new_array());
    History::AddHistoryList((Folder().path() + "History.plist").c_str(), list.get());
    fixture::AllStrings(list.get());
    return 0;
}
