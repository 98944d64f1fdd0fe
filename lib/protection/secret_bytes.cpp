#include "protection/secret_bytes.h"

#include <cstring>
#include <utility>

SecretBytes::SecretBytes(size_t size)
    : data_(size != 0 ? new uint8_t[size]() : nullptr), size_(size) {}

SecretBytes::SecretBytes(const void* data, size_t size) : SecretBytes(size) {
    if (size != 0) std::memcpy(data_, data, size);
}

SecretBytes::~SecretBytes() {
    Clear();
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
        Clear();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void SecretBytes::Clear() {
    // explicit_bzero, unlike memset, is never dropped as a dead store.
    if (data_ != nullptr) {
        explicit_bzero(data_, size_);
        delete[] data_;
    }
    data_ = nullptr;
    size_ = 0;
}
