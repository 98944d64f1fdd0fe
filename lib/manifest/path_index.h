/*
 * Substring lookup over the relative paths of a manifest, for the extractors that find a
 * media file by a piece of its device path (photos, voice memos). A plain scan tests every
 * record for every picture; a large backup (300,000 records, 20,000 pictures) makes that
 * billions of comparisons. This index is built once per lookup pass: every path's
 * trigrams go into posting lists of record numbers, a query intersects the lists of its
 * own trigrams and confirms each survivor with a real substring test. Results are exactly
 * those of the plain scan, in the same (manifest) order.
 *
 * Memory: one 32-bit entry per distinct trigram of each path (about 4 bytes per path
 * byte) plus a fixed 4 MiB bucket table, released with the index.
 */
#ifndef QUARN_PATH_INDEX_H
#define QUARN_PATH_INDEX_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class PathIndex {
  public:
    static constexpr size_t kNoMatch = static_cast<size_t>(-1);

    // paths: the relative paths in manifest order. The index keeps views into them, so
    // the strings must outlive it and stay unchanged.
    explicit PathIndex(std::vector<std::string_view> paths);

    // Offers every record whose path contains needle to accept, in ascending record order,
    // until accept returns true. Returns that record's number, or kNoMatch when no record
    // was accepted. An empty needle is contained in every path.
    size_t FindFirst(std::string_view needle, const std::function<bool(size_t)>& accept) const;

    size_t size() const { return paths_.size(); }

  private:
    size_t ScanAll(std::string_view needle, const std::function<bool(size_t)>& accept) const;

    std::vector<std::string_view> paths_;
    std::vector<uint32_t> offsets_;   // bucket b's records: postings_[offsets_[b], offsets_[b+1])
    std::vector<uint32_t> postings_;  // record numbers, ascending within each bucket
};

#endif
