/*
 * The backup keybag of Manifest.plist ("BackupKeyBag"): a run of entries, each a 4-byte
 * ASCII tag, a 4-byte big-endian length and the value. The head carries the password
 * derivation (SALT and ITER, and from iOS 10.2 DPSL and DPIC for a first, slower round);
 * then one group per protection class, each opened by its UUID, with CLAS, WRAP, KTYP
 * and WPKY (the class key, wrapped). Keybags are a few hundred bytes; every length is
 * checked against the bytes that remain, so a cut or damaged keybag is refused whole.
 */
#ifndef QUARN_KEYBAG_H
#define QUARN_KEYBAG_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Keybag {
  public:
    // The WRAP bit of a class key that the backup password protects.
    static constexpr uint32_t kWrapPassword = 2;
    // Counts above this are refused as damage: a real keybag asks for ten million rounds
    // at most, and a count near 2^32 would keep an unlock busy for hours.
    static constexpr uint64_t kMaxIterations = 100000000;

    struct ClassKey {
        uint32_t protectionClass = 0;
        uint32_t wrap = 0;
        uint32_t keyType = 0;
        std::string wrappedKey;  // WPKY, as stored
    };

    // Reads the keybag at data. True when every entry lies within the bytes and the head
    // holds a non-empty SALT, an ITER, and either both of a non-empty DPSL and a DPIC or
    // neither, all counts in 1..kMaxIterations. On false the keybag is empty.
    bool Parse(const uint8_t* data, size_t size);

    const std::string& Salt() const { return salt_; }
    uint64_t Iterations() const { return iterations_; }
    // Empty for keybags before iOS 10.2, which derive in one round only.
    const std::string& DerivationSalt() const { return derivationSalt_; }
    uint64_t DerivationIterations() const { return derivationIterations_; }

    const std::vector<ClassKey>& ClassKeys() const { return classKeys_; }
    // The group of one protection class; null when the keybag has none.
    const ClassKey* Find(uint32_t protectionClass) const;

  private:
    bool Take(const std::string& tag, const uint8_t* value, size_t length);
    bool Validate() const;
    void Reset();

    std::string salt_;
    uint64_t iterations_ = 0;
    std::string derivationSalt_;
    uint64_t derivationIterations_ = 0;
    bool sawIterations_ = false;
    bool sawDerivationIterations_ = false;
    bool sawDerivationSalt_ = false;
    std::vector<ClassKey> classKeys_;
    bool inClass_ = false;  // a UUID after the head's own opens the class groups
    bool sawUuid_ = false;
    bool classHasClas_ = false;
};

#endif
