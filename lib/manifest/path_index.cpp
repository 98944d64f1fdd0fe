#include "manifest/path_index.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr unsigned kBucketBits = 20;
constexpr uint32_t kBucketCount = 1u << kBucketBits;

// The gram at p as a number; multiplying by an odd constant is a bijection, so equal
// numbers mean equal grams, and the order it gives looks random.
uint64_t GramValue(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v * 0x9E3779B97F4A7C15ull;
}

uint32_t BucketOf(uint64_t value) {
    return static_cast<uint32_t>(value >> (64 - kBucketBits));
}

// Calls f(windowStart, value) with the smallest gram value of every window of kWindow
// consecutive grams of text (the leftmost on ties). text must be at least kMinNeedle long.
template <class F>
void ForEachWindowMinimum(std::string_view text, F f) {
    const size_t grams = text.size() - PathIndex::kGram + 1;
    std::vector<uint64_t> values(grams);
    for (size_t i = 0; i < grams; ++i) values[i] = GramValue(text.data() + i);
    size_t best = 0;
    for (size_t start = 0; start + PathIndex::kWindow <= grams; ++start) {
        const size_t last = start + PathIndex::kWindow - 1;
        if (start == 0 || best < start) {
            best = start;
            for (size_t i = start + 1; i <= last; ++i) {
                if (values[i] < values[best]) best = i;
            }
        } else if (values[last] < values[best]) {
            best = last;
        }
        f(start, values[best]);
    }
}

}  // namespace

PathIndex::PathIndex(std::vector<std::string_view> paths) : paths_(std::move(paths)) {
    // Record numbers are 32-bit; a manifest beyond that is served by the plain scan.
    if (paths_.size() >= UINT32_MAX) return;
    // Each path's distinct window minima; a path shorter than the shortest needle the index
    // serves can hold no such needle and is left out.
    std::vector<std::pair<uint32_t, uint32_t>> entries;  // bucket, record
    std::vector<uint32_t> buckets;
    for (uint32_t r = 0; r < paths_.size(); ++r) {
        if (paths_[r].size() < kMinNeedle) continue;
        buckets.clear();
        ForEachWindowMinimum(paths_[r], [&](size_t, uint64_t value) {
            uint32_t b = BucketOf(value);
            if (buckets.empty() || buckets.back() != b) buckets.push_back(b);
        });
        std::sort(buckets.begin(), buckets.end());
        buckets.erase(std::unique(buckets.begin(), buckets.end()), buckets.end());
        for (uint32_t b : buckets) entries.emplace_back(b, r);
    }
    offsets_.assign(kBucketCount + 1, 0);
    for (const auto& entry : entries) ++offsets_[entry.first + 1];
    for (uint32_t b = 0; b < kBucketCount; ++b) offsets_[b + 1] += offsets_[b];
    postings_.resize(entries.size());
    std::vector<uint32_t> cursor(offsets_.begin(), offsets_.end() - 1);
    for (const auto& entry : entries) postings_[cursor[entry.first]++] = entry.second;
}

size_t PathIndex::FindFirst(std::string_view needle,
                            const std::function<bool(size_t)>& accept) const {
    if (needle.size() < kMinNeedle || offsets_.empty()) return ScanAll(needle, accept);

    // Any path that contains the needle contains each of its windows, so it was filed under
    // each window's minimum: the shortest of those lists holds every match, in order.
    uint32_t shortest = 0;
    uint32_t length = UINT32_MAX;
    ForEachWindowMinimum(needle, [&](size_t, uint64_t value) {
        uint32_t b = BucketOf(value);
        if (offsets_[b + 1] - offsets_[b] < length) {
            length = offsets_[b + 1] - offsets_[b];
            shortest = b;
        }
    });
    const uint32_t* begin = postings_.data() + offsets_[shortest];
    const uint32_t* end = postings_.data() + offsets_[shortest + 1];
    for (const uint32_t* it = begin; it != end; ++it) {
        uint32_t r = *it;
        if (paths_[r].find(needle) != std::string_view::npos && accept(r)) return r;
    }
    return kNoMatch;
}

size_t PathIndex::ScanAll(std::string_view needle,
                          const std::function<bool(size_t)>& accept) const {
    for (size_t r = 0; r < paths_.size(); ++r) {
        if (paths_[r].find(needle) != std::string_view::npos && accept(r)) return r;
    }
    return kNoMatch;
}
