/*
 * Substring lookup over the relative paths of a manifest, for the extractors that find a
 * media file by a piece of its device path (photos, voice memos). A plain scan tests every
 * record for every picture; a large backup (300,000 records, 20,000 pictures) makes that
 * billions of comparisons. This index is built once per manifest. Each path is cut
 * into eight-byte grams; of every run of eight consecutive grams the one with the
 * smallest (scrambled) value is the run's minimum, and the path is filed under each of
 * its distinct minima. A needle at least one run long shares each of its runs, and so
 * their minima, with every path that contains it: the shortest of the needle's lists
 * holds all its matches, in manifest order, each confirmed by a real substring test.
 * Grams that long are rare (a file name, a folder and its number), so a lookup meets a
 * handful of records however large the manifest. Results are exactly those of the plain
 * scan; needles shorter than one run are served by that scan.
 *
 * Memory: one 32-bit entry per distinct minimum of each path (about one per four path
 * bytes) plus a fixed 4 MiB bucket table, released with the manifest.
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
    static constexpr size_t kGram = 8;
    static constexpr size_t kWindow = 8;                       // grams per run
    static constexpr size_t kMinNeedle = kGram + kWindow - 1;  // bytes of one run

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
