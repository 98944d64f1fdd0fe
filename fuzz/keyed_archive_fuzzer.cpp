/*
 * libFuzzer target for the keyed-archive reader: each input is the "file" column of one
 * Manifest.db row. The reader is asked for the three values a decryption needs.
 */
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/keyed_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KeyedArchive archive;
    if (!archive.Parse(reinterpret_cast<const char*>(data), size)) return 0;
    std::string key;
    uint64_t number = 0;
    archive.GetData("EncryptionKey", key);
    archive.GetInteger("ProtectionClass", number);
    archive.GetInteger("Size", number);
    return 0;
}
