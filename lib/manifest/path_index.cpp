#include "path_index.h"

#include <algorithm>
#include <utility>

namespace {

constexpr unsigned kBucketBits = 20;
constexpr uint32_t kBucketCount = 1u << kBucketBits;
constexpr uint32_t kUnseen = UINT32_MAX;

// Trigrams share buckets when their hashes collide; that only lengthens a posting list,
// since every candidate is confirmed against its path.
uint32_t Bucket(const char* p) {
    uint32_t v = static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8 |
                 static_cast<uint32_t>(static_cast<unsigned char>(p[2])) << 16;
    return (v * 2654435761u) >> (32 - kBucketBits);
}

// Calls f once per distinct bucket of text; lastSeen[b] == mark marks b as already done.
template <class F>
void ForEachBucket(std::string_view text, uint32_t mark, std::vector<uint32_t>& lastSeen, F f) {
    for (size_t i = 0; i + 3 <= text.size(); ++i) {
        uint32_t b = Bucket(text.data() + i);
        if (lastSeen[b] == mark) continue;
        lastSeen[b] = mark;
        f(b);
    }
}

struct Postings {
    const uint32_t* begin;
    const uint32_t* end;
};

}  // namespace

PathIndex::PathIndex(std::vector<std::string_view> paths) : paths_(std::move(paths)) {
    // Record numbers are 32-bit; a manifest beyond that is served by the plain scan.
    if (paths_.size() >= kUnseen) return;
    offsets_.assign(kBucketCount + 1, 0);
    std::vector<uint32_t> lastSeen(kBucketCount, kUnseen);
    for (uint32_t r = 0; r < paths_.size(); ++r) {
        ForEachBucket(paths_[r], r, lastSeen, [&](uint32_t b) { ++offsets_[b + 1]; });
    }
    for (uint32_t b = 0; b < kBucketCount; ++b) offsets_[b + 1] += offsets_[b];
    postings_.resize(offsets_[kBucketCount]);
    std::vector<uint32_t> cursor(offsets_.begin(), offsets_.end() - 1);
    std::fill(lastSeen.begin(), lastSeen.end(), kUnseen);
    for (uint32_t r = 0; r < paths_.size(); ++r) {
        ForEachBucket(paths_[r], r, lastSeen, [&](uint32_t b) { postings_[cursor[b]++] = r; });
    }
}

size_t PathIndex::FindFirst(std::string_view needle,
                            const std::function<bool(size_t)>& accept) const {
    if (needle.size() < 3 || offsets_.empty()) return ScanAll(needle, accept);

    std::vector<Postings> lists;
    for (size_t i = 0; i + 3 <= needle.size(); ++i) {
        uint32_t b = Bucket(needle.data() + i);
        lists.push_back({postings_.data() + offsets_[b], postings_.data() + offsets_[b + 1]});
    }
    std::sort(lists.begin(), lists.end(), [](const Postings& x, const Postings& y) {
        return std::make_pair(x.end - x.begin, x.begin) < std::make_pair(y.end - y.begin, y.begin);
    });
    lists.erase(std::unique(lists.begin(), lists.end(),
                            [](const Postings& x, const Postings& y) {
                                return x.begin == y.begin && x.end == y.end;
                            }),
                lists.end());

    // Walk the shortest list; a record survives when every other list holds it too. The
    // lists ascend, so each cursor only moves forward.
    std::vector<const uint32_t*> cursors;
    for (const Postings& list : lists) cursors.push_back(list.begin);
    for (const uint32_t* it = lists[0].begin; it != lists[0].end; ++it) {
        uint32_t r = *it;
        bool inAll = true;
        for (size_t k = 1; k < lists.size() && inAll; ++k) {
            cursors[k] = std::lower_bound(cursors[k], lists[k].end, r);
            inAll = cursors[k] != lists[k].end && *cursors[k] == r;
        }
        if (!inAll) continue;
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
