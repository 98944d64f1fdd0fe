#include "protection/keybag.h"

namespace {

const size_t kEntryHead = 8;

uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Integer values are big-endian and one to eight bytes long; other lengths are damage.
bool ReadInteger(const uint8_t* value, size_t length, uint64_t& out) {
    if (length == 0 || length > 8) return false;
    out = 0;
    for (size_t i = 0; i < length; ++i) out = (out << 8) | value[i];
    return true;
}

bool ReadInteger32(const uint8_t* value, size_t length, uint32_t& out) {
    uint64_t wide = 0;
    if (!ReadInteger(value, length, wide) || wide > UINT32_MAX) return false;
    out = static_cast<uint32_t>(wide);
    return true;
}

}  // namespace

bool Keybag::Parse(const uint8_t* data, size_t size) {
    Reset();
    if (data == nullptr) return false;
    size_t at = 0;
    while (at < size) {
        if (size - at < kEntryHead) break;
        const std::string tag(reinterpret_cast<const char*>(data + at), 4);
        const uint32_t length = BigEndian32(data + at + 4);
        at += kEntryHead;
        if (length > size - at || !Take(tag, data + at, length)) {
            Reset();
            return false;
        }
        at += length;
    }
    // Bytes left over that cannot hold an entry head mean the keybag was cut.
    if (at != size || !Validate()) {
        Reset();
        return false;
    }
    // A group that never named its class cannot be looked up.
    if (inClass_ && !classHasClas_) classKeys_.pop_back();
    return true;
}

bool Keybag::Take(const std::string& tag, const uint8_t* value, size_t length) {
    if (tag == "UUID") {
        if (!sawUuid_) {
            sawUuid_ = true;
            return true;
        }
        if (inClass_ && !classHasClas_) classKeys_.pop_back();
        classKeys_.emplace_back();
        inClass_ = true;
        classHasClas_ = false;
        return true;
    }
    if (inClass_) {
        ClassKey& key = classKeys_.back();
        if (tag == "CLAS") {
            classHasClas_ = true;
            return ReadInteger32(value, length, key.protectionClass);
        }
        if (tag == "WRAP") return ReadInteger32(value, length, key.wrap);
        if (tag == "KTYP") return ReadInteger32(value, length, key.keyType);
        if (tag == "WPKY") {
            key.wrappedKey.assign(reinterpret_cast<const char*>(value), length);
        }
        return true;
    }
    if (tag == "SALT") {
        salt_.assign(reinterpret_cast<const char*>(value), length);
    } else if (tag == "ITER") {
        sawIterations_ = true;
        return ReadInteger(value, length, iterations_);
    } else if (tag == "DPSL") {
        sawDerivationSalt_ = true;
        derivationSalt_.assign(reinterpret_cast<const char*>(value), length);
    } else if (tag == "DPIC") {
        sawDerivationIterations_ = true;
        return ReadInteger(value, length, derivationIterations_);
    }
    return true;
}

bool Keybag::Validate() const {
    auto inRange = [](uint64_t count) { return count >= 1 && count <= kMaxIterations; };
    if (salt_.empty() || !sawIterations_ || !inRange(iterations_)) return false;
    // Either part of the first round without the other, or an empty salt for it, would
    // leave a derivation that no password passes: damage, not a wrong password.
    if (!sawDerivationSalt_ && !sawDerivationIterations_) return true;
    return !derivationSalt_.empty() && sawDerivationIterations_ && inRange(derivationIterations_);
}

void Keybag::Reset() {
    salt_.clear();
    iterations_ = 0;
    derivationSalt_.clear();
    derivationIterations_ = 0;
    sawIterations_ = false;
    sawDerivationIterations_ = false;
    sawDerivationSalt_ = false;
    classKeys_.clear();
    inClass_ = false;
    sawUuid_ = false;
    classHasClas_ = false;
}

const Keybag::ClassKey* Keybag::Find(uint32_t protectionClass) const {
    for (const ClassKey& key : classKeys_) {
        if (key.protectionClass == protectionClass) return &key;
    }
    return nullptr;
}
