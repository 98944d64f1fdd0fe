#include "protection/pbkdf2.h"

#include <gcrypt.h>

#include <algorithm>
#include <cstring>

namespace {

// An HMAC context keyed once; each round resets it and keeps the key.
class Hmac {
  public:
    Hmac(int digest, const void* key, size_t keyLength) {
        if (gcry_md_open(&handle_, digest, GCRY_MD_FLAG_HMAC) != 0) {
            handle_ = nullptr;
            return;
        }
        if (gcry_md_setkey(handle_, key, keyLength) != 0) {
            gcry_md_close(handle_);
            handle_ = nullptr;
        }
        length_ = gcry_md_get_algo_dlen(digest);
    }
    ~Hmac() {
        if (handle_ != nullptr) gcry_md_close(handle_);
    }
    Hmac(const Hmac&) = delete;
    Hmac& operator=(const Hmac&) = delete;

    bool ok() const { return handle_ != nullptr && length_ != 0; }
    size_t length() const { return length_; }

    // out (length() bytes) = HMAC(first || second).
    void Mac(const void* first, size_t firstLength, const void* second, size_t secondLength,
             uint8_t* out) {
        gcry_md_reset(handle_);
        gcry_md_write(handle_, first, firstLength);
        if (secondLength != 0) gcry_md_write(handle_, second, secondLength);
        std::memcpy(out, gcry_md_read(handle_, 0), length_);
    }

  private:
    gcry_md_hd_t handle_ = nullptr;
    size_t length_ = 0;
};

bool StopAsked(const std::atomic<bool>* stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

}  // namespace

Pbkdf2::Result Pbkdf2::Derive(int digest, const void* secret, size_t secretLength,
                              const std::string& salt, uint64_t iterations, SecretBytes& out,
                              const std::atomic<bool>* stop) {
    Hmac hmac(digest, secret, secretLength);
    if (!hmac.ok() || iterations == 0 || out.empty()) {
        out.Clear();
        return Result::Failed;
    }
    const size_t length = hmac.length();
    SecretBytes u(length);
    SecretBytes t(length);
    for (uint32_t block = 1, done = 0; done < out.size(); ++block) {
        const uint8_t index[4] = {uint8_t(block >> 24), uint8_t(block >> 16), uint8_t(block >> 8),
                                  uint8_t(block)};
        hmac.Mac(salt.data(), salt.size(), index, sizeof index, u.data());
        std::memcpy(t.data(), u.data(), length);
        for (uint64_t round = 1; round < iterations; ++round) {
            if (round % kStopCheck == 0 && StopAsked(stop)) {
                out.Clear();
                return Result::Stopped;
            }
            hmac.Mac(u.data(), length, nullptr, 0, u.data());
            for (size_t i = 0; i < length; ++i) t.data()[i] ^= u.data()[i];
        }
        const size_t take = std::min(length, out.size() - done);
        std::memcpy(out.data() + done, t.data(), take);
        done += take;
    }
    return StopAsked(stop) ? (out.Clear(), Result::Stopped) : Result::Derived;
}
