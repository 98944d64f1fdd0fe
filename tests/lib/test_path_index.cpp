// The substring index over manifest paths against the plain scan it replaces: generated
// manifests, needles that occur once, often, never, short needles and acceptance that
// skips candidates (as an empty file does).
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "manifest/path_index.h"

namespace {

// Every record containing needle, in order: what the plain scan offers.
std::vector<size_t> ScanCandidates(const std::vector<std::string>& paths, std::string_view needle) {
    std::vector<size_t> found;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (paths[i].find(needle) != std::string::npos) found.push_back(i);
    }
    return found;
}

// Every record the index offers when accept never says yes.
std::vector<size_t> IndexCandidates(const PathIndex& index, std::string_view needle) {
    std::vector<size_t> offered;
    size_t result = index.FindFirst(needle, [&](size_t r) {
        offered.push_back(r);
        return false;
    });
    EXPECT_EQ(result, PathIndex::kNoMatch);
    return offered;
}

std::vector<std::string_view> Views(const std::vector<std::string>& paths) {
    return std::vector<std::string_view>(paths.begin(), paths.end());
}

std::vector<std::string> GeneratedPaths(std::mt19937& random, size_t count) {
    const char* const folders[] = {"Media/DCIM/100APPLE/",
                                   "Media/DCIM/101APPLE/",
                                   "Media/PhotoData/Thumbnails/V2/DCIM/100APPLE/",
                                   "Media/PhotoStreamsData/",
                                   "Library/Caches/",
                                   "Media/Recordings/",
                                   "Library/Notes/",
                                   "Media/Über/"};
    std::vector<std::string> paths;
    for (size_t i = 0; i < count; ++i) {
        std::string path = folders[random() % 8];
        path += "IMG_" + std::to_string(random() % 3000);
        path += (random() % 4 == 0) ? ".PNG" : ".JPG";
        if (random() % 5 == 0) path += "/" + std::to_string(5000 + random() % 5) + ".JPG";
        paths.push_back(path);
    }
    return paths;
}

TEST(PathIndex, OffersExactlyThePlainScansCandidatesInOrder) {
    std::mt19937 random(20140101);
    for (size_t count : {0, 1, 50, 3000}) {
        std::vector<std::string> paths = GeneratedPaths(random, count);
        PathIndex index(Views(paths));
        std::vector<std::string> needles = {"",
                                            "/",
                                            "IM",
                                            "JPG",
                                            "DCIM/100APPLE/IMG_1",
                                            "Über/IMG_2",
                                            "not there",
                                            "G_12",
                                            "5003.JPG",
                                            "Media/DCIM/100APPLE/IMG_7.JPG/5001.JPG"};
        for (int i = 0; i < 200 && !paths.empty(); ++i) {
            const std::string& path = paths[random() % paths.size()];
            size_t from = random() % path.size();
            needles.push_back(path.substr(from, 1 + random() % (path.size() - from)));
        }
        for (const std::string& needle : needles) {
            EXPECT_EQ(IndexCandidates(index, needle), ScanCandidates(paths, needle))
                << count << " paths, needle " << needle;
        }
    }
}

TEST(PathIndex, StopsAtTheFirstAcceptedCandidate) {
    std::vector<std::string> paths = {"a/IMG_1.JPG.tmp", "b/IMG_1.JPG", "c/IMG_1.JPG", "IMG_1.JP"};
    PathIndex index(Views(paths));
    std::vector<size_t> offered;
    size_t found = index.FindFirst("IMG_1.JPG", [&](size_t r) {
        offered.push_back(r);
        return r != 0;  // the first candidate's file is empty
    });
    EXPECT_EQ(found, 1u);
    EXPECT_EQ(offered, (std::vector<size_t>{0, 1}));
    EXPECT_EQ(index.FindFirst("IMG_1.JPG", [](size_t) { return true; }), 0u);
    EXPECT_EQ(index.FindFirst("IMG_2", [](size_t) { return true; }), PathIndex::kNoMatch);
}

TEST(PathIndex, BytesBeyondAsciiAndRepeatsAreHandled) {
    std::vector<std::string> paths = {std::string("x\0y\xFF\xFE/aaaaaa", 12), "aaa", "aa", "",
                                      "\xC3\xBC\xC3\xBC\xC3\xBC"};
    PathIndex index(Views(paths));
    const std::string needles[] = {"aaaa", "aaa", std::string("\0y\xFF", 3), "\xBC\xC3\xBC", ""};
    for (const std::string& needle : needles) {
        EXPECT_EQ(IndexCandidates(index, needle), ScanCandidates(paths, needle));
    }
}

}  // namespace
