/*
 * The readers' map from relative path to file record: a sorted array of record pointers
 * (8 bytes per path, the key is the record's own relativePath) built once after reading.
 * Offers what callers use of an ordered map: find, begin/end in byte-wise key order and
 * entries whose ->second is the record. Where several records share a path, the one read
 * last is the one kept.
 */
#ifndef QUARN_PATH_MAP_H
#define QUARN_PATH_MAP_H

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

template <class Record>
class PathMap {
  public:
    struct Entry {
        Record* second;
    };
    using const_iterator = typename std::vector<Entry>::const_iterator;

    // Replaces the map with the given records, which are in reading order and outlive it.
    void Build(const std::vector<Record*>& records) {
        std::vector<Entry> entries;
        entries.reserve(records.size());
        for (Record* record : records) entries.push_back(Entry{record});
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return KeyOf(a) < KeyOf(b); });
        // Keep the last of each run of equal paths: that is the record read last.
        size_t kept = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            bool lastOfRun = i + 1 == entries.size() || KeyOf(entries[i]) != KeyOf(entries[i + 1]);
            if (lastOfRun) entries[kept++] = entries[i];
        }
        entries.resize(kept);
        entries.shrink_to_fit();
        entries_ = std::move(entries);
    }

    const_iterator find(std::string_view path) const {
        const_iterator it = std::lower_bound(
            entries_.begin(), entries_.end(), path,
            [](const Entry& entry, std::string_view key) { return KeyOf(entry) < key; });
        return it != entries_.end() && KeyOf(*it) == path ? it : entries_.end();
    }
    size_t count(std::string_view path) const { return find(path) == end() ? 0 : 1; }

    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

  private:
    static std::string_view KeyOf(const Entry& entry) { return entry.second->relativePath; }

    std::vector<Entry> entries_;
};

#endif
