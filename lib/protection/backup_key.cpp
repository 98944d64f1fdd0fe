#include "protection/backup_key.h"

#include <gcrypt.h>

#include "protection/aes_cipher.h"

namespace {

bool Pbkdf2(int digest, const void* secret, size_t secretLength, const std::string& salt,
            uint64_t iterations, SecretBytes& out) {
    out = SecretBytes(BackupKey::kKeySize);
    return gcry_kdf_derive(secret, secretLength, GCRY_KDF_PBKDF2, digest, salt.data(), salt.size(),
                           static_cast<unsigned long>(iterations), out.size(), out.data()) == 0;
}

}  // namespace

SecretBytes BackupKey::DerivePasswordKey(const Keybag& keybag, const char* password,
                                         size_t length) {
    AesCipher::EnsureReady();
    SecretBytes key;
    if (keybag.DerivationSalt().empty()) {
        if (!Pbkdf2(GCRY_MD_SHA1, password, length, keybag.Salt(), keybag.Iterations(), key)) {
            return SecretBytes();
        }
        return key;
    }
    SecretBytes first;
    if (!Pbkdf2(GCRY_MD_SHA256, password, length, keybag.DerivationSalt(),
                keybag.DerivationIterations(), first) ||
        !Pbkdf2(GCRY_MD_SHA1, first.data(), first.size(), keybag.Salt(), keybag.Iterations(),
                key)) {
        return SecretBytes();
    }
    return key;
}

BackupKey::Result BackupKey::Open(const Keybag& keybag, const char* password, size_t length) {
    classKeys_.clear();
    if (password == nullptr) return Result::Unreadable;
    bool anyProtected = false;
    for (const Keybag::ClassKey& entry : keybag.ClassKeys()) {
        anyProtected = anyProtected || (entry.wrap & Keybag::kWrapPassword) != 0;
    }
    if (!anyProtected) return Result::Unreadable;
    const SecretBytes passwordKey = DerivePasswordKey(keybag, password, length);
    if (passwordKey.empty()) return Result::Unreadable;
    bool anyRefused = false;
    for (const Keybag::ClassKey& entry : keybag.ClassKeys()) {
        if ((entry.wrap & Keybag::kWrapPassword) == 0) continue;
        // A class key of another size is no AES key (newer asymmetric classes): such a
        // class stays absent and its files are left out.
        if (entry.wrappedKey.size() != kWrappedKeySize) continue;
        SecretBytes classKey;
        if (!AesCipher::Unwrap(passwordKey, entry.wrappedKey, classKey)) {
            anyRefused = true;
            continue;
        }
        classKeys_[entry.protectionClass] = std::move(classKey);
    }
    // With the wrong password every integrity check fails; one damaged class key among
    // good ones only leaves that class absent.
    if (!classKeys_.empty()) return Result::Unlocked;
    return anyRefused ? Result::WrongPassword : Result::Unreadable;
}

bool BackupKey::UnwrapKey(uint32_t protectionClass, std::string_view wrapped,
                          SecretBytes& key) const {
    key.Clear();
    auto found = classKeys_.find(protectionClass);
    if (found == classKeys_.end() || wrapped.size() != kWrappedKeySize) return false;
    return AesCipher::Unwrap(found->second, wrapped, key);
}
