#include "protection/file_decryptor.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <vector>

#include "base/thread_stop.h"
#include "base/vq_tool.h"
#include "protection/aes_cipher.h"

namespace {

const size_t kChunk = 1 << 20;

// Hands decrypted blocks on to the writer, holding the last block back until the end is
// known, since only the last block may carry padding. size >= 0 caps what is written.
class PlainStream {
  public:
    using Writer = std::function<bool(const uint8_t*, size_t)>;
    PlainStream(int64_t size, Writer writer) : size_(size), writer_(std::move(writer)) {}

    bool Add(const uint8_t* data, size_t length) {
        if (length == 0) return true;
        if (held_ != 0 && !Emit(last_, held_)) return false;
        const size_t keep = AesCipher::kBlockSize;
        if (!Emit(data, length - keep)) return false;
        std::copy(data + length - keep, data + length, last_);
        held_ = keep;
        return true;
    }

    bool Finish() {
        size_t tail = held_;
        if (size_ < 0) tail = AesCipher::UnpaddedSize(last_, held_);
        if (!Emit(last_, tail)) return false;
        return size_ < 0 || written_ == static_cast<uint64_t>(size_);
    }

  private:
    bool Emit(const uint8_t* data, size_t length) {
        if (size_ >= 0) {
            const uint64_t room = static_cast<uint64_t>(size_) - written_;
            if (length > room) length = static_cast<size_t>(room);
        }
        if (length == 0) return true;
        written_ += length;
        return writer_(data, length);
    }

    int64_t size_;
    Writer writer_;
    uint8_t last_[AesCipher::kBlockSize] = {};
    size_t held_ = 0;
    uint64_t written_ = 0;
};

bool ReadFull(int fd, uint8_t* buffer, size_t capacity, size_t& got) {
    got = 0;
    while (got < capacity) {
        const ssize_t n = read(fd, buffer + got, capacity - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool FileDecryptor::Decrypt(const SecretBytes& key, int in, int out, int64_t size) {
    AesCipher cipher(key);
    if (!cipher.IsOk() || in < 0 || out < 0) return false;
    PlainStream plain(size, [out](const uint8_t* data, size_t length) {
        return VQWriteAll(out, data, length) != 0;
    });
    std::vector<uint8_t> buffer(kChunk);
    for (;;) {
        if (ThreadStop::Requested()) return false;
        size_t got = 0;
        if (!ReadFull(in, buffer.data(), buffer.size(), got)) return false;
        if (got % AesCipher::kBlockSize != 0) return false;
        if (!cipher.Decrypt(buffer.data(), got) || !plain.Add(buffer.data(), got)) return false;
        if (got < buffer.size()) break;
    }
    return plain.Finish();
}

bool FileDecryptor::DecryptBytes(const SecretBytes& key, std::string& bytes, int64_t size) {
    AesCipher cipher(key);
    if (!cipher.IsOk() || bytes.size() % AesCipher::kBlockSize != 0) return false;
    auto* data = reinterpret_cast<uint8_t*>(&bytes[0]);
    if (!cipher.Decrypt(data, bytes.size())) return false;
    size_t length = bytes.size();
    if (size < 0) {
        length = AesCipher::UnpaddedSize(data, length);
    } else if (static_cast<uint64_t>(size) > length) {
        return false;
    } else {
        length = static_cast<size_t>(size);
    }
    bytes.resize(length);
    return true;
}
