/*
 * libFuzzer target for the Manifest.mbdb reader. Each input becomes the whole manifest of
 * one scratch backup folder, which also holds the backup files of a few well-known device
 * databases, so that inputs naming them exercise the kept-record path (pool, text store,
 * key lists, path map) as well as the parsing.
 */
#include <stdlib.h>

#include <cstdint>
#include <string>

#include "manifest/mbdb.h"
#include "scratch_folder.h"

namespace {

const ScratchFolder& Folder() {
    static const ScratchFolder folder("mbdb_fuzz_");
    return folder;
}

// Backup file names (SHA-1 of "HomeDomain-" and the path) of three device databases.
const char* const kPresentFiles[] = {
    "3d0d7e5fb2ce288813306e4d4636395e047a3d28",  // HomeDomain-Library/SMS/sms.db
    "31bb7ba8914766d4ba40d6dfb6113c8b614be442",  // HomeDomain-Library/AddressBook/...
    "ca3bc056d4da0bbf88b5fb3be254f3b7147e639c",  // HomeDomain-Library/Notes/notes.sqlite
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (const char* id : kPresentFiles) Folder().Write(id, "x", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Folder().Write("Manifest.mbdb", data, size);
    Mbdb reader;
    int result = reader.ReadMBDB(Folder().path().c_str());
    if (result != 0 && result != 1) abort();
    // Every present record is found again by its own path.
    size_t present = 0;
    for (size_t i = 0; i < reader.RecordCount(); ++i) {
        if (!reader.IsPresent(i)) continue;
        ++present;
        BackupManifest::Lookup lookup;
        if (!reader.FindExact(reader.Record(i).relativePath, lookup)) abort();
    }
    if (result == 0 && present != 0) abort();
    return 0;
}
