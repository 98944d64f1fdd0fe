#include "protection/aes_cipher.h"

#include <gcrypt.h>

AesCipher::AesCipher(const SecretBytes& key) {
    EnsureReady();
    gcry_cipher_hd_t handle = nullptr;
    if (gcry_cipher_open(&handle, GCRY_CIPHER_AES256, GCRY_CIPHER_MODE_CBC, 0) != 0) return;
    const uint8_t iv[kBlockSize] = {};
    if (gcry_cipher_setkey(handle, key.data(), key.size()) != 0 ||
        gcry_cipher_setiv(handle, iv, sizeof iv) != 0) {
        gcry_cipher_close(handle);
        return;
    }
    handle_ = handle;
}

AesCipher::~AesCipher() {
    // Closing makes libgcrypt wipe the key schedule it holds.
    if (handle_ != nullptr) gcry_cipher_close(handle_);
}

bool AesCipher::Decrypt(uint8_t* data, size_t size) {
    if (handle_ == nullptr || size % kBlockSize != 0) return false;
    if (size == 0) return true;
    return gcry_cipher_decrypt(handle_, data, size, nullptr, 0) == 0;
}

bool AesCipher::Unwrap(const SecretBytes& kek, std::string_view wrapped, SecretBytes& key) {
    EnsureReady();
    key.Clear();
    if (wrapped.size() < 24 || wrapped.size() % 8 != 0) return false;
    gcry_cipher_hd_t handle = nullptr;
    if (gcry_cipher_open(&handle, GCRY_CIPHER_AES256, GCRY_CIPHER_MODE_AESWRAP, 0) != 0) {
        return false;
    }
    SecretBytes out(wrapped.size() - 8);
    const bool ok =
        gcry_cipher_setkey(handle, kek.data(), kek.size()) == 0 &&
        gcry_cipher_decrypt(handle, out.data(), out.size(), wrapped.data(), wrapped.size()) == 0;
    gcry_cipher_close(handle);
    if (ok) key = std::move(out);
    return ok;
}

size_t AesCipher::UnpaddedSize(const uint8_t* data, size_t size) {
    if (size == 0 || size % kBlockSize != 0) return size;
    const uint8_t pad = data[size - 1];
    if (pad == 0 || pad > kBlockSize) return size;
    for (size_t i = size - pad; i < size; ++i) {
        if (data[i] != pad) return size;
    }
    return size - pad;
}

void AesCipher::EnsureReady() {
    static const bool ready = gcry_check_version(nullptr) != nullptr;
    (void)ready;
}
