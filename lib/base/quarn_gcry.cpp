#include "base/quarn_gcry.h"

#include <gcrypt.h>

namespace {

// libgcrypt wants its version check to run once before the first digest. A function-local
// static runs it exactly once, whichever thread asks first. The library never finishes
// libgcrypt's initialisation: that belongs to the host program, if it uses libgcrypt itself.
void EnsureGcryReady() {
    static const bool ready = gcry_check_version(nullptr) != nullptr;
    (void)ready;
}

}  // namespace

void quarn_gcry_md_hash_buffer(int algo, void* digest, const void* buffer, size_t length) {
    EnsureGcryReady();
    gcry_md_hash_buffer(algo, digest, buffer, length);
}

unsigned int quarn_gcry_md_get_algo_dlen(int algo) {
    EnsureGcryReady();
    return gcry_md_get_algo_dlen(algo);
}

void LoadGcry() {}

void UnloadGcry() {}
