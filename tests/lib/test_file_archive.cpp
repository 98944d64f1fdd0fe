// The direct reader of file descriptions against the full keyed-archive reader: on clean
// archives they give the same integers. On every cut and every flipped bit of one, and on
// the fuzz corpus, a value the direct reader gives is the full reader's, or, where damage
// elsewhere makes the full reader refuse the whole tree, the clean archive's own value:
// the direct reader reads only the objects it needs.
#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/keyed_archive.h"
#include "fixture/backup_builder.h"
#include "manifest/file_archive.h"

namespace {

const char* const kKeys[] = {"Size", "LastModified", "ProtectionClass", "Mode", "Flags"};

// Every value the direct reader gives is the full reader's (or clean's, when the full
// reader refuses the archive); with complete, every value the full reader gives is the
// direct reader's too.
void ExpectAgreement(const std::string& bytes, bool complete, const std::string& clean = "") {
    FileArchive direct;
    KeyedArchive full;
    const bool directParsed = direct.Parse(bytes.data(), bytes.size());
    const bool fullParsed = full.Parse(bytes.data(), bytes.size());
    if (complete) {
        EXPECT_EQ(directParsed, fullParsed);
    }
    for (const char* key : kKeys) {
        uint64_t mine = 0, theirs = 0;
        const bool hasMine = directParsed && direct.GetInteger(key, mine);
        const bool hasTheirs = fullParsed && full.GetInteger(key, theirs);
        if (hasMine && !fullParsed && !clean.empty()) {
            KeyedArchive original;
            uint64_t expected = 0;
            EXPECT_TRUE(original.Parse(clean.data(), clean.size()) &&
                        original.GetInteger(key, expected) && mine == expected)
                << key;
        } else if (hasMine) {
            EXPECT_TRUE(hasTheirs) << key;
            EXPECT_EQ(mine, theirs) << key;
        } else if (complete) {
            EXPECT_FALSE(hasTheirs) << key;
        }
    }
}

std::vector<std::string> Corpus() {
    std::vector<std::string> files;
    const std::string folder = std::string(QUARN_TEST_DATA_DIR) + "/keyed_archive_corpus/";
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.') files.push_back(fixture::ReadFile(folder + entry->d_name));
        }
        closedir(dir);
    }
    return files;
}

}  // namespace

TEST(FileArchive, ReadsWhatTheKeyedArchiveReads) {
    const std::string key(44, '\x07');
    for (uint64_t size : {uint64_t(0), uint64_t(200), uint64_t(70000), uint64_t(5000000000)}) {
        SCOPED_TRACE(size);
        ExpectAgreement(
            fixture::MbFileArchive("Media/DCIM/IMG_1.JPG", size, 3, 0100644, 1731252000, &key),
            true);
        ExpectAgreement(fixture::MbFileArchive("Documents", size, 0, 040755, 0, nullptr), true);
    }
}

TEST(FileArchive, NeverGivesAWrongValueForDamage) {
    const std::string clean =
        fixture::MbFileArchive("Library/SMS/sms.db", 86016, 3, 0100644, 1731252000, nullptr);
    for (size_t cut = 0; cut < clean.size(); ++cut)
        ExpectAgreement(clean.substr(0, cut), false, clean);
    for (size_t at = 0; at < clean.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string damaged = clean;
            damaged[at] = static_cast<char>(damaged[at] ^ (1 << bit));
            SCOPED_TRACE(at * 8 + bit);
            ExpectAgreement(damaged, false, clean);
        }
    }
    const std::vector<std::string> corpus = Corpus();
    ASSERT_GE(corpus.size(), 10u);
    for (const std::string& bytes : corpus) ExpectAgreement(bytes, false);
}
