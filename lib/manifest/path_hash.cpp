#include "manifest/path_hash.h"

#include <algorithm>
#include <utility>

namespace {

constexpr uint32_t kEmpty = UINT32_MAX;

}  // namespace

// FNV-1a with a final mix: paths share long prefixes, so every byte must reach the top bits.
uint32_t PathHash::Hash(std::string_view path) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : path) h = (h ^ c) * 1099511628211ull;
    h ^= h >> 32;
    h *= 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(h >> 32);
}

PathHash::PathHash(std::vector<std::string_view> paths) : paths_(std::move(paths)) {
    size_t capacity = 16;
    while (capacity < 2 * paths_.size()) capacity *= 2;
    slots_.assign(capacity, Slot{0, kEmpty});
    mask_ = capacity - 1;
    // Record numbers are 32-bit; a manifest beyond that finds nothing by exact path.
    if (paths_.size() >= kEmpty) return;
    for (uint32_t r = 0; r < paths_.size(); ++r) {
        const uint32_t h = Hash(paths_[r]);
        size_t i = h & mask_;
        while (slots_[i].record != kEmpty) i = (i + 1) & mask_;
        slots_[i] = Slot{h, r};
    }
}

size_t PathHash::FindLast(std::string_view path, const std::function<bool(size_t)>& accept) const {
    const uint32_t h = Hash(path);
    std::vector<uint32_t> matches;
    for (size_t i = h & mask_; slots_[i].record != kEmpty; i = (i + 1) & mask_) {
        if (slots_[i].hash == h && paths_[slots_[i].record] == path) {
            matches.push_back(slots_[i].record);
        }
    }
    std::sort(matches.begin(), matches.end(), std::greater<uint32_t>());
    for (uint32_t r : matches) {
        if (accept(r)) return r;
    }
    return kNoMatch;
}
