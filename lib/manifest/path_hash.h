/*
 * Exact lookup of a relative path among all records of a manifest, present or not: an
 * open-addressing table of record numbers keyed by a hash of the path, built in one pass
 * (a few milliseconds for a few hundred thousand paths, 8 bytes per slot at half load).
 * Several records may share a path; a lookup offers them all, the one read last first, so
 * the caller can take the last one whose backup file turns out to be present.
 */
#ifndef QUARN_PATH_HASH_H
#define QUARN_PATH_HASH_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class PathHash {
  public:
    static constexpr size_t kNoMatch = static_cast<size_t>(-1);

    // paths: the relative paths in manifest order; the table keeps views into them.
    explicit PathHash(std::vector<std::string_view> paths);

    // Offers the records whose path equals path to accept, in descending record order,
    // until accept returns true. Returns that record's number, or kNoMatch.
    size_t FindLast(std::string_view path, const std::function<bool(size_t)>& accept) const;

  private:
    struct Slot {
        uint32_t hash;
        uint32_t record;  // kEmpty when unused
    };

    static uint32_t Hash(std::string_view path);

    std::vector<std::string_view> paths_;
    std::vector<Slot> slots_;
    size_t mask_ = 0;
};

#endif
