// The round-by-round key derivation against libgcrypt's own, and its stop flag.
#include <gcrypt.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "protection/pbkdf2.h"

namespace {

std::string Reference(int digest, const std::string& secret, const std::string& salt,
                      unsigned long iterations, size_t size) {
    std::string out(size, '\0');
    EXPECT_EQ(gcry_kdf_derive(secret.data(), secret.size(), GCRY_KDF_PBKDF2, digest, salt.data(),
                              salt.size(), iterations, out.size(), &out[0]),
              0);
    return out;
}

TEST(Pbkdf2, GivesLibgcryptsBytes) {
    gcry_check_version(nullptr);
    struct Case {
        int digest;
        std::string secret;
        std::string salt;
        uint64_t iterations;
        size_t size;
    };
    const Case cases[] = {
        {GCRY_MD_SHA1, "password", "salt", 1, 20},
        {GCRY_MD_SHA1, "password", "salt", 2, 32},  // two blocks of SHA-1
        {GCRY_MD_SHA1, "", std::string(20, 's'), Pbkdf2::kStopCheck + 1, 32},
        {GCRY_MD_SHA256, "p\xc3\xa4sswort", std::string(20, '\0'), 10000, 32},
        {GCRY_MD_SHA256, std::string(200, 'k'), "s", 3, 64},  // a key longer than a block
    };
    for (const Case& c : cases) {
        SecretBytes out(c.size);
        ASSERT_EQ(Pbkdf2::Derive(c.digest, c.secret.data(), c.secret.size(), c.salt, c.iterations,
                                 out, nullptr),
                  Pbkdf2::Result::Derived);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), out.size()),
                  Reference(c.digest, c.secret, c.salt, c.iterations, c.size))
            << c.iterations;
    }
}

TEST(Pbkdf2, AStopFlagEndsItAndLeavesNoKey) {
    std::atomic<bool> stop{true};
    SecretBytes out(32);
    EXPECT_EQ(Pbkdf2::Derive(GCRY_MD_SHA256, "pw", 2, "salt", 100000000, out, &stop),
              Pbkdf2::Result::Stopped);
    EXPECT_TRUE(out.empty());
    SecretBytes none(32);
    EXPECT_EQ(Pbkdf2::Derive(GCRY_MD_SHA1, "pw", 2, "salt", 0, none, nullptr),
              Pbkdf2::Result::Failed);
}

}  // namespace
