/*
 * The keys of one protected backup: the password key derived from the backup password
 * with the keybag's PBKDF2 rounds, and the class keys it unwraps (AES key wrap). Only the
 * class keys are kept, each in a SecretBytes; the password key lives only while Open runs.
 * All cryptography is libgcrypt's; the rounds are counted here, so that they can be stopped.
 */
#ifndef QUARN_BACKUP_KEY_H
#define QUARN_BACKUP_KEY_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>

#include "protection/keybag.h"
#include "protection/pbkdf2.h"
#include "protection/secret_bytes.h"

class BackupKey {
  public:
    enum class Result { Unlocked, WrongPassword, Unreadable, Stopped };

    // AES-256 keys and their wrapped form (RFC 3394 adds one 8-byte block).
    static constexpr size_t kKeySize = 32;
    static constexpr size_t kWrappedKeySize = kKeySize + 8;

    // Derives the password key from password (length bytes, not necessarily terminated)
    // and unwraps every class key whose WRAP has the password bit. WrongPassword when an
    // unwrap fails its integrity check; Unreadable when the derivation fails or the
    // keybag has no class key the password protects; Stopped when stop (may be null) was
    // set while the rounds ran. Earlier keys are dropped first.
    Result Open(const Keybag& keybag, const char* password, size_t length,
                const std::atomic<bool>* stop = nullptr);

    // The 32-byte key wrapped in wrapped under the key of protectionClass. False (key
    // left empty) when this class key is absent or the unwrap fails.
    bool UnwrapKey(uint32_t protectionClass, std::string_view wrapped, SecretBytes& key) const;

    // Whether the key of protectionClass was unwrapped.
    bool HasClass(uint32_t protectionClass) const { return classKeys_.count(protectionClass) != 0; }

  private:
    // The password key into key; Failed when libgcrypt refuses the parameters.
    static Pbkdf2::Result DerivePasswordKey(const Keybag& keybag, const char* password,
                                            size_t length, const std::atomic<bool>* stop,
                                            SecretBytes& key);

    std::map<uint32_t, SecretBytes> classKeys_;
};

#endif
