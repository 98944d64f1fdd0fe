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
#include <cstdio>
#include <string>

#include "service/database_recovery.h"

namespace {

std::string gFolder;

bool WriteAll(const std::string& path, const uint8_t* data, size_t size) {
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = size == 0 || fwrite(data, 1, size, file) == size;
    return fclose(file) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (gFolder.empty()) {
        char pattern[] = "/tmp/recovery_fuzzer.XXXXXX";
        if (mkdtemp(pattern) == nullptr) abort();
        gFolder = pattern;
    }
    if (size < 5) return 0;
    const uint8_t mode = data[0] % 3;
    size_t databaseSize =
        size_t(data[1]) << 24 | size_t(data[2]) << 16 | size_t(data[3]) << 8 | data[4];
    data += 5;
    size -= 5;
    if (databaseSize > size) databaseSize = size;
    const std::string path = gFolder + "/input.db";
    unlink((path + "-wal").c_str());
    unlink((path + "-journal").c_str());
    if (!WriteAll(path, data, databaseSize)) abort();
    if (mode != 0) {
        const std::string other = path + (mode == 1 ? "-wal" : "-journal");
        if (!WriteAll(other, data + databaseSize, size - databaseSize)) abort();
    }
    plist_free(RecoverDatabaseRecords(path.c_str()));
    return 0;
}
