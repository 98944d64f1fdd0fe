// The readers' path map against a plain reference: byte-wise order (NUL and high bytes,
// prefixes, long shared prefixes), the later of two equal paths kept, exact lookups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "manifest/path_map.h"

namespace {

struct Record {
    std::string relativePath;
};

// Records in reading order, the way the readers' pool hands them to the map.
struct Source {
    std::vector<Record*> records;
    size_t size() const { return records.size(); }
    Record* At(size_t i) const { return records[i]; }
};

TEST(PathMap, OrdersBytewiseKeepsTheLaterOfEqualPathsAndFindsExactly) {
    const std::string alphabet("\0a\x7f\x80\xff", 5);
    const std::string shared(37, 's');  // longer than several eight-byte digits
    uint32_t state = 1;
    auto next = [&state](uint32_t bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % bound;
    };
    std::vector<Record> store(3000);
    for (Record& record : store) {
        std::string path = next(2) == 0 ? shared : "";
        for (uint32_t i = next(20); i > 0; --i) path += alphabet[next(5)];
        record.relativePath = path;
    }
    store.push_back(Record{""});
    std::vector<Record*> records;
    for (Record& record : store) records.push_back(&record);

    std::map<std::string, Record*> reference;  // std::string orders bytes as unsigned
    for (Record* record : records) reference[record->relativePath] = record;

    PathMap<Record> map;
    map.Build(Source{records});
    ASSERT_EQ(reference.size(), map.size());
    auto expected = reference.begin();
    for (auto it = map.begin(); it != map.end(); ++it, ++expected) {
        ASSERT_EQ(expected->second, it->second) << "at " << expected->first.size() << " bytes";
    }
    for (const auto& entry : reference) {
        auto found = map.find(entry.first);
        ASSERT_NE(map.end(), found);
        EXPECT_EQ(entry.second, found->second);
    }
    EXPECT_EQ(map.end(), map.find(shared + std::string(25, '\x01')));
    EXPECT_EQ(map.end(), map.find("b"));

    PathMap<Record> empty;
    empty.Build(Source{});
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.end(), empty.find(""));
}

}  // namespace
