/*
 * libFuzzer target for the recovery engine: the input becomes a database file and, by its
 * first byte, a write-ahead log or a rollback journal beside it (byte 0: 0 the database
 * alone, 1 with a -wal, 2 with a -journal; bytes 1-4: the database's length, big-endian;
 * then the database's bytes and the other file's). The engine reads them through the
 * service's boundary, which builds the whole property list, and the list is freed.
 */
#include <plist/plist.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "scratch_folder.h"
#include "service/database_recovery.h"

namespace {

const ScratchFolder& Folder() {
    static const ScratchFolder folder("recovery_fuzzer.");
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const uint8_t mode = data[0] % 3;
    size_t databaseSize =
        size_t(data[1]) << 24 | size_t(data[2]) << 16 | size_t(data[3]) << 8 | data[4];
    data += 5;
    size -= 5;
    if (databaseSize > size) databaseSize = size;
    const std::string path = Folder().path() + "input.db";
    unlink((path + "-wal").c_str());
    unlink((path + "-journal").c_str());
    Folder().Write("input.db", data, databaseSize);
    if (mode != 0) {
        Folder().Write(mode == 1 ? "input.db-wal" : "input.db-journal", data + databaseSize,
                       size - databaseSize);
    }
    plist_free(RecoverDatabaseRecords(path.c_str()));
    return 0;
}
