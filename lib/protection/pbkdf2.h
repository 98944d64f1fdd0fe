/*
 * PBKDF2 (RFC 8018) over one of libgcrypt's HMAC digests, written out round by round so
 * that a stop flag is looked at while it runs: a keybag may ask for a hundred million
 * rounds, which is most of a minute that the user must be able to call off. It gives the
 * same bytes as gcry_kdf_derive.
 */
#ifndef QUARN_PBKDF2_H
#define QUARN_PBKDF2_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "protection/secret_bytes.h"

class Pbkdf2 {
  public:
    enum class Result { Derived, Failed, Stopped };

    // The flag is looked at every kStopCheck rounds (well under a millisecond apart).
    static constexpr uint64_t kStopCheck = 1024;

    // Derives out.size() bytes from secret with salt and iterations rounds of HMAC over
    // digest (a GCRY_MD_ value). stop may be null. On anything but Derived, out is wiped.
    static Result Derive(int digest, const void* secret, size_t secretLength,
                         const std::string& salt, uint64_t iterations, SecretBytes& out,
                         const std::atomic<bool>* stop);
};

#endif
