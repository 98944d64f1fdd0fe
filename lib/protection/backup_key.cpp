#include "protection/backup_key.h"

#include <gcrypt.h>

#include "protection/aes_cipher.h"

Pbkdf2::Result BackupKey::DerivePasswordKey(const Keybag& keybag, const char* password,
                                            size_t length, const std::atomic<bool>* stop,
                                            SecretBytes& key) {
    AesCipher::EnsureReady();
    key = SecretBytes(kKeySize);
    if (keybag.DerivationSalt().empty()) {
        return Pbkdf2::Derive(GCRY_MD_SHA1, password, length, keybag.Salt(), keybag.Iterations(),
                              key, stop);
    }
    SecretBytes first(kKeySize);
    const Pbkdf2::Result firstRound =
        Pbkdf2::Derive(GCRY_MD_SHA256, password, length, keybag.DerivationSalt(),
                       keybag.DerivationIterations(), first, stop);
    if (firstRound != Pbkdf2::Result::Derived) {
        key.Clear();
        return firstRound;
    }
    return Pbkdf2::Derive(GCRY_MD_SHA1, first.data(), first.size(), keybag.Salt(),
                          keybag.Iterations(), key, stop);
}

BackupKey::Result BackupKey::Open(const Keybag& keybag, const char* password, size_t length,
                                  const std::atomic<bool>* stop) {
    classKeys_.clear();
    if (password == nullptr) return Result::Unreadable;
    bool anyProtected = false;
    for (const Keybag::ClassKey& entry : keybag.ClassKeys()) {
        anyProtected = anyProtected || (entry.wrap & Keybag::kWrapPassword) != 0;
    }
    if (!anyProtected) return Result::Unreadable;
    SecretBytes passwordKey;
    switch (DerivePasswordKey(keybag, password, length, stop, passwordKey)) {
        case Pbkdf2::Result::Stopped:
            return Result::Stopped;
        case Pbkdf2::Result::Failed:
            return Result::Unreadable;
        case Pbkdf2::Result::Derived:
            break;
    }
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
