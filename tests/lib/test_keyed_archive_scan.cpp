// The quick reading of a keyed archive's size and key gives what the full reader gives,
// on the fuzz corpus and on every cut and every changed byte of its archives. Where the
// full reader refuses a damaged archive as a whole (damage elsewhere in it), the quick one
// may still read the two values from their intact objects.
#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/keyed_archive.h"
#include "base/keyed_archive_scan.h"
#include "fixture/backup_builder.h"

namespace {

std::vector<std::string> Corpus() {
    std::vector<std::string> inputs;
    const std::string folder = std::string(QUARN_TEST_DATA_DIR) + "/keyed_archive_corpus";
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.')
                inputs.push_back(fixture::ReadFile(folder + "/" + entry->d_name));
        }
        closedir(dir);
    }
    return inputs;
}

// Both readers on one input: where the quick one answers, it agrees with the full one.
void ExpectAgreement(const std::string& input, int* answered) {
    KeyedArchiveScan::Values quick;
    if (!KeyedArchiveScan::Read(input.data(), input.size(), "Size", "EncryptionKey", quick)) {
        return;
    }
    ++*answered;
    KeyedArchive full;
    if (!full.Parse(input.data(), input.size())) return;
    uint64_t integer = 0;
    std::string data;
    EXPECT_EQ(quick.hasInteger, full.GetInteger("Size", integer));
    if (quick.hasInteger) {
        EXPECT_EQ(quick.integer, integer);
    }
    EXPECT_EQ(quick.hasData, full.GetData("EncryptionKey", data));
    if (quick.hasData) {
        EXPECT_EQ(quick.data, data);
    }
}

TEST(KeyedArchiveScan, AgreesWithTheFullReaderOnTheCorpusAndEveryCut) {
    const std::vector<std::string> corpus = Corpus();
    ASSERT_FALSE(corpus.empty());
    int answered = 0;
    for (const std::string& input : corpus) {
        ExpectAgreement(input, &answered);
        for (size_t cut = 0; cut < input.size(); ++cut) {
            ExpectAgreement(input.substr(0, cut), &answered);
            std::string flipped = input;
            flipped[cut] = static_cast<char>(flipped[cut] ^ 0x5A);
            ExpectAgreement(flipped, &answered);
        }
    }
    EXPECT_GT(answered, 0) << "the corpus holds archives the quick reading takes apart";
}

}  // namespace
