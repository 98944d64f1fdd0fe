/*
 * A byte buffer for keys and other secrets: wiped before its memory is given back, also
 * when it is moved from or assigned to, so no copy of a key outlives the buffer that held it.
 * Sized for keys (tens of bytes); not for bulk data.
 */
#ifndef QUARN_SECRET_BYTES_H
#define QUARN_SECRET_BYTES_H

#include <cstddef>
#include <cstdint>

class SecretBytes {
  public:
    SecretBytes() = default;
    // size zero-filled bytes.
    explicit SecretBytes(size_t size);
    // A copy of size bytes at data.
    SecretBytes(const void* data, size_t size);
    ~SecretBytes();
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // Wipes and releases the bytes; the buffer is empty afterwards.
    void Clear();

  private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

#endif
