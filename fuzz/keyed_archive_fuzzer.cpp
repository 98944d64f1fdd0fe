/*
 * libFuzzer target for the keyed-archive readers: each input is the "file" column of one
 * Manifest.db row. The full reader is asked for the three values a decryption needs, and
 * the quick reading that lists use for the size and the key; wherever the quick reading
 * answers, it must give what the full reader gives.
 */
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/keyed_archive.h"
#include "base/keyed_archive_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    KeyedArchiveScan::Values quick;
    const bool answered = KeyedArchiveScan::Read(bytes, size, "Size", "EncryptionKey", quick);
    KeyedArchive archive;
    if (!archive.Parse(bytes, size)) return 0;
    std::string key;
    uint64_t number = 0;
    const bool hasKey = archive.GetData("EncryptionKey", key);
    archive.GetInteger("ProtectionClass", number);
    const bool hasSize = archive.GetInteger("Size", number);
    if (answered && (quick.hasData != hasKey || (hasKey && quick.data != key) ||
                     quick.hasInteger != hasSize || (hasSize && quick.integer != number))) {
        abort();
    }
    return 0;
}
