/*
 * libgcrypt's AES-256 in the two forms protected backups use: key unwrap (RFC 3394) for
 * class and file keys, and CBC with a zero IV for file contents. A cipher object decrypts
 * one stream in pieces of any multiple of 16 bytes, in place, so a file of any size goes
 * through a fixed buffer.
 */
#ifndef QUARN_AES_CIPHER_H
#define QUARN_AES_CIPHER_H

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "protection/secret_bytes.h"

struct gcry_cipher_handle;

class AesCipher {
  public:
    static constexpr size_t kBlockSize = 16;

    // A CBC decryptor with a zero IV under a 32-byte key; IsOk is false when libgcrypt
    // refuses the key.
    explicit AesCipher(const SecretBytes& key);
    ~AesCipher();
    AesCipher(const AesCipher&) = delete;
    AesCipher& operator=(const AesCipher&) = delete;

    bool IsOk() const { return handle_ != nullptr; }
    // Decrypts the next size bytes of the stream in place; size must be a multiple of 16.
    bool Decrypt(uint8_t* data, size_t size);

    // Unwraps wrapped (a multiple of 8 bytes, at least 24) under kek into key. False, with
    // key empty, when the integrity check fails or the sizes are wrong.
    static bool Unwrap(const SecretBytes& kek, std::string_view wrapped, SecretBytes& key);

    // The length of a PKCS#7-padded block run without its padding, or size itself when
    // the last block carries no valid padding.
    static size_t UnpaddedSize(const uint8_t* data, size_t size);

    // libgcrypt's version check, once per process, before the first use.
    static void EnsureReady();

  private:
    gcry_cipher_handle* handle_ = nullptr;
};

#endif
