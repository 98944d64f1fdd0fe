/*
 * The readers' map from relative path to file record: a sorted array of record pointers
 * (8 bytes per path, the key is the record's own relativePath) built once after reading,
 * in well under a second for a few hundred thousand paths.
 * Offers what callers use of an ordered map: find, begin/end in byte-wise key order and
 * entries whose ->second is the record. Where several records share a path, the one read
 * last is the one kept.
 */
#ifndef QUARN_PATH_MAP_H
#define QUARN_PATH_MAP_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

template <class Record>
class PathMap {
  public:
    struct Entry {
        Record* second;
    };
    using const_iterator = typename std::vector<Entry>::const_iterator;

    // Replaces the map with the records of source (source.size() of them, source.At(i) the
    // i-th in reading order), which outlive the map.
    template <class Source>
    void Build(const Source& source) {
        std::vector<SortKey> keys(source.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            std::string_view path = source.At(i)->relativePath;
            keys[i].data = path.data();
            keys[i].size = static_cast<uint32_t>(path.size());
            keys[i].index = static_cast<uint32_t>(i);
        }
        SortByPath(keys);
        // Keep the last of each run of equal paths: that is the record read last. word is
        // free after sorting and marks the keys to keep.
        size_t kept = 0;
        for (size_t i = 0; i < keys.size(); ++i) {
            bool last = i + 1 == keys.size() || PathOf(keys[i]) != PathOf(keys[i + 1]);
            keys[i].word = last ? 1 : 0;
            kept += last ? 1 : 0;
        }
        std::vector<Entry> entries;
        entries.reserve(kept);
        for (const SortKey& key : keys) {
            if (key.word == 1) entries.push_back(Entry{source.At(key.index)});
        }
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
    // One path while sorting: eight of its bytes from the current depth, big-endian (zero
    // beyond its end), where the bytes lie, and its reading position.
    struct SortKey {
        uint64_t word = 0;
        const char* data = nullptr;
        uint32_t size = 0;
        uint32_t index = 0;
    };

    static std::string_view PathOf(const SortKey& key) {
        return std::string_view(key.data, key.size);
    }

    static void LoadWord(SortKey& key, size_t depth) {
        uint64_t word = 0;
        for (size_t i = depth; i < depth + 8; ++i) {
            unsigned char byte = i < key.size ? static_cast<unsigned char>(key.data[i]) : 0;
            word = word << 8 | byte;
        }
        key.word = word;
    }

    // Byte-wise order, equal paths in reading order. A radix sort on eight-byte digits: each
    // pass reads every path of a group once and sorts the group inside the key array, which
    // stays in cache, instead of chasing two scattered paths per comparison. Within equal
    // digits a path that ends inside them comes first (by length: the shorter is a prefix
    // of the longer); paths that go on form a group for the next eight bytes.
    static void SortByPath(std::vector<SortKey>& keys) {
        struct Group {
            size_t begin, end, depth;
        };
        std::vector<Group> pending{Group{0, keys.size(), 0}};
        while (!pending.empty()) {
            const Group group = pending.back();
            pending.pop_back();
            const size_t end = group.depth + 8;
            auto rank = [end](const SortKey& key) {
                return key.size <= end ? key.size : UINT32_MAX;
            };
            for (size_t i = group.begin; i < group.end; ++i) LoadWord(keys[i], group.depth);
            std::sort(keys.begin() + group.begin, keys.begin() + group.end,
                      [&rank](const SortKey& a, const SortKey& b) {
                          if (a.word != b.word) return a.word < b.word;
                          if (rank(a) != rank(b)) return rank(a) < rank(b);
                          return a.index < b.index;
                      });
            for (size_t i = group.begin; i < group.end;) {
                size_t j = i + 1;
                while (j < group.end && keys[j].word == keys[i].word &&
                       rank(keys[j]) == rank(keys[i])) {
                    ++j;
                }
                if (rank(keys[i]) == UINT32_MAX && j - i > 1) {
                    pending.push_back(Group{i, j, end});
                }
                i = j;
            }
        }
    }

    static std::string_view KeyOf(const Entry& entry) { return entry.second->relativePath; }

    std::vector<Entry> entries_;
};

#endif
