/*
 * Decryption of one encrypted backup file: AES-256-CBC with a zero IV under the file's
 * own key, the result cut to the file's recorded size, or, where no size is recorded,
 * stripped of its PKCS#7 padding. Files of any size stream through a 1 MiB buffer.
 */
#ifndef QUARN_FILE_DECRYPTOR_H
#define QUARN_FILE_DECRYPTOR_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "protection/secret_bytes.h"

class FileDecryptor {
  public:
    // No size recorded: the padding decides where the plaintext ends.
    static constexpr int64_t kUnknownSize = -1;

    // Reads the ciphertext from the open descriptor in until its end and writes the
    // plaintext to out. False when the ciphertext is not a whole number of blocks, is
    // shorter than size, or a read or write fails, and when the calling thread's stop is
    // requested (ThreadStop, asked before each chunk); out may then hold a partial copy,
    // which the caller removes.
    static bool Decrypt(const SecretBytes& key, int in, int out, int64_t size);

    // The same over bytes in memory, replaced by their plaintext.
    static bool DecryptBytes(const SecretBytes& key, std::string& bytes, int64_t size);
};

#endif
