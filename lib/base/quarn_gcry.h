/*
 * The library's door to libgcrypt's message digests, used to name the backup files of
 * Manifest.mbdb backups (SHA-1 of domain, "-" and relative path). libgcrypt is linked
 * with the library, so loading and unloading have nothing to do.
 */
#ifndef QUARN_QUARN_GCRY_H
#define QUARN_QUARN_GCRY_H

#include <cstddef>

// Writes the digest of length bytes at buffer into digest, which must hold
// quarn_gcry_md_get_algo_dlen(algo) bytes. algo is a libgcrypt algorithm number
// (GCRY_MD_SHA1 = 2). Safe to call from any thread.
void quarn_gcry_md_hash_buffer(int algo, void* digest, const void* buffer, size_t length);

// Length in bytes of the digest of algo (20 for SHA-1), 0 for an unknown algorithm.
unsigned int quarn_gcry_md_get_algo_dlen(int algo);

// Nothing to do: libgcrypt is linked, not loaded.
void LoadGcry();
void UnloadGcry();

#endif
