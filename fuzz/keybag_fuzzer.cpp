/*
 * libFuzzer target for the keybag parser: each input is the "BackupKeyBag" value of a
 * Manifest.plist. A keybag that parses is also looked up by every class it names, the
 * way an unlock walks it.
 */
#include <cstddef>
#include <cstdint>

#include "protection/keybag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Keybag keybag;
    if (!keybag.Parse(data, size)) return 0;
    for (const Keybag::ClassKey& key : keybag.ClassKeys()) {
        if (keybag.Find(key.protectionClass) == nullptr) __builtin_trap();
    }
    return 0;
}
