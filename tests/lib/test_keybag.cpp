// The keybag parser and the keyed-archive reader on hand-made inputs: the entries a
// derivation needs, cuts and lengths that run past the end, counts out of range, and the
// archive's ways of holding a value (inline, by reference, as NS.data). The fuzz corpora
// of both are replayed at the end.
#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/keyed_archive.h"
#include "fixture/backup_builder.h"
#include "protection/keybag.h"

namespace {

std::string Tlv(const std::string& tag, const std::string& value) {
    std::string out = tag;
    fixture::PutU32(out, static_cast<uint32_t>(value.size()));
    return out + value;
}

std::string U32(uint32_t value) {
    std::string out;
    fixture::PutU32(out, value);
    return out;
}

std::string Head(uint32_t iterations = 10000) {
    return Tlv("VERS", U32(4)) + Tlv("TYPE", U32(1)) + Tlv("UUID", std::string(16, 'u')) +
           Tlv("SALT", std::string(20, 's')) + Tlv("ITER", U32(iterations));
}

std::string Group(uint32_t protection, const std::string& wpky = std::string(40, 'w')) {
    return Tlv("UUID", std::string(16, 'g')) + Tlv("CLAS", U32(protection)) + Tlv("WRAP", U32(3)) +
           Tlv("KTYP", U32(0)) + Tlv("WPKY", wpky);
}

bool Parses(const std::string& bytes, Keybag* keybag = nullptr) {
    Keybag local;
    Keybag& bag = keybag != nullptr ? *keybag : local;
    return bag.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(Keybag, ReadsTheHeadAndOneGroupPerClass) {
    const std::string dp =
        Tlv("DPWT", U32(1)) + Tlv("DPIC", U32(10000000)) + Tlv("DPSL", std::string(20, 'd'));
    Keybag bag;
    ASSERT_TRUE(Parses(Head() + dp + Group(1) + Group(3) + Group(4, "short"), &bag));
    EXPECT_EQ(bag.Salt(), std::string(20, 's'));
    EXPECT_EQ(bag.Iterations(), 10000u);
    EXPECT_EQ(bag.DerivationSalt(), std::string(20, 'd'));
    EXPECT_EQ(bag.DerivationIterations(), 10000000u);
    ASSERT_EQ(bag.ClassKeys().size(), 3u);
    ASSERT_NE(bag.Find(3), nullptr);
    EXPECT_EQ(bag.Find(3)->wrap, 3u);
    EXPECT_EQ(bag.Find(3)->wrappedKey, std::string(40, 'w'));
    EXPECT_EQ(bag.Find(4)->wrappedKey, "short");
    EXPECT_EQ(bag.Find(2), nullptr);

    Keybag older;
    ASSERT_TRUE(Parses(Head() + Group(3), &older));
    EXPECT_TRUE(older.DerivationSalt().empty());
}

TEST(Keybag, RefusesWhatIsCutDamagedOrIncomplete) {
    const std::string full = Head() + Group(3);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut inside an entry head", full.substr(0, full.size() - 46)},
        {"cut inside a value", full.substr(0, full.size() - 1)},
        {"a length past the end", Head() + "WPKY" + U32(0x7FFFFFFF) + "xx"},
        {"a length of 2^32 - 1", Head() + "WPKY" + U32(0xFFFFFFFF)},
        {"no salt", Tlv("ITER", U32(10)) + Group(3)},
        {"no iteration count", Tlv("SALT", "s") + Group(3)},
        {"zero iterations", Head(0) + Group(3)},
        {"iterations beyond any real keybag", Head(4000000000u) + Group(3)},
        {"an integer nine bytes long", Head() + Tlv("DPIC", std::string(9, '\1'))},
        {"derivation salt without count", Head() + Tlv("DPSL", "d") + Group(3)},
        {"derivation count without salt", Head() + Tlv("DPIC", U32(10000)) + Group(3)},
        {"derivation count with an empty salt",
         Head() + Tlv("DPIC", U32(10000)) + Tlv("DPSL", "") + Group(3)},
        {"derivation count of zero", Head() + Tlv("DPIC", U32(0)) + Tlv("DPSL", "d") + Group(3)},
        {"a class number too wide",
         Head() + Tlv("UUID", "g") + Tlv("CLAS", std::string(8, '\xff'))},
    };
    for (const Case& c : cases) {
        Keybag bag;
        EXPECT_FALSE(Parses(c.bytes, &bag)) << c.name;
        EXPECT_TRUE(bag.ClassKeys().empty()) << c.name;
        EXPECT_TRUE(bag.Salt().empty()) << c.name;
    }
}

TEST(Keybag, GroupWithoutAClassIsLeftOut) {
    Keybag bag;
    ASSERT_TRUE(Parses(Head() + Tlv("UUID", "g") + Tlv("WPKY", "k") + Group(3), &bag));
    ASSERT_EQ(bag.ClassKeys().size(), 1u);
    EXPECT_EQ(bag.ClassKeys()[0].protectionClass, 3u);
}

plist_t Uid(uint64_t index) {
    return plist_new_uid(index);
}

// An archive whose root (object 1) holds the given entries; more objects follow it.
std::string Archive(plist_t root, std::vector<plist_t> more = {}, uint64_t rootIndex = 1) {
    plist_t objects = plist_new_array();
    plist_array_append_item(objects, plist_new_string("$null"));
    plist_array_append_item(objects, root);
    for (plist_t object : more) plist_array_append_item(objects, object);
    plist_t top = plist_new_dict();
    plist_dict_set_item(top, "root", Uid(rootIndex));
    fixture::PlistDict archive;
    archive.SetString("$archiver", "NSKeyedArchiver")
        .SetNode("$top", top)
        .SetNode("$objects", objects);
    return archive.Serialize(fixture::PlistFormat::Binary);
}

plist_t Dict(std::initializer_list<std::pair<const char*, plist_t>> entries) {
    plist_t dict = plist_new_dict();
    for (const auto& [key, value] : entries) plist_dict_set_item(dict, key, value);
    return dict;
}

TEST(KeyedArchive, ReadsInlineReferencedAndNsDataValues) {
    const std::string blob("\x03\0\0\0wrapped", 11);
    const std::string bytes =
        Archive(Dict({{"Size", plist_new_uint(77)},
                      {"ProtectionClass", Uid(2)},
                      {"EncryptionKey", Uid(3)},
                      {"Inline", plist_new_data(blob.data(), blob.size())}}),
                {plist_new_uint(4), Dict({{"NS.data", plist_new_data(blob.data(), blob.size())}})});
    KeyedArchive archive;
    ASSERT_TRUE(archive.Parse(bytes.data(), bytes.size()));
    uint64_t number = 0;
    EXPECT_TRUE(archive.GetInteger("Size", number));
    EXPECT_EQ(number, 77u);
    EXPECT_TRUE(archive.GetInteger("ProtectionClass", number));
    EXPECT_EQ(number, 4u);
    std::string data;
    EXPECT_TRUE(archive.GetData("EncryptionKey", data));
    EXPECT_EQ(data, blob);
    EXPECT_TRUE(archive.GetData("Inline", data));
    EXPECT_EQ(data, blob);
    EXPECT_FALSE(archive.GetData("Size", data));
    EXPECT_FALSE(archive.GetInteger("EncryptionKey", number));
    EXPECT_FALSE(archive.GetInteger("Absent", number));
}

TEST(KeyedArchive, RefusesReferencesOutOfRangeInCirclesAndWhatIsNoArchive) {
    KeyedArchive archive;
    const std::string outside = Archive(Dict({{"Size", Uid(99)}}));
    ASSERT_TRUE(archive.Parse(outside.data(), outside.size()));
    uint64_t number = 0;
    EXPECT_FALSE(archive.GetInteger("Size", number));

    const std::string circle = Archive(Dict({{"Size", Uid(2)}}), {Uid(3), Uid(2)});
    ASSERT_TRUE(archive.Parse(circle.data(), circle.size()));
    EXPECT_FALSE(archive.GetInteger("Size", number));

    for (const std::string& bytes :
         {Archive(Dict({}), {}, 7), Archive(plist_new_string("root"), {}),
          fixture::PlistDict().SetString("a", "b").Serialize(fixture::PlistFormat::Binary),
          std::string("bplist00garbage"), std::string("short"), std::string()}) {
        EXPECT_FALSE(archive.Parse(bytes.data(), bytes.size()));
        EXPECT_FALSE(archive.GetInteger("Size", number));
    }
}

std::vector<std::string> CorpusFiles(const std::string& name) {
    std::vector<std::string> files;
    const std::string folder = std::string(QUARN_TEST_DATA_DIR) + "/" + name + "/";
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.') files.push_back(folder + entry->d_name);
        }
        closedir(dir);
    }
    return files;
}

// The inputs the two fuzz targets kept: each parses quietly, and what parses answers.
TEST(UnlockCorpus, EveryKeybagAndArchiveInputReadsQuietly) {
    const std::vector<std::string> keybags = CorpusFiles("keybag_corpus");
    const std::vector<std::string> archives = CorpusFiles("keyed_archive_corpus");
    ASSERT_GE(keybags.size(), 10u);
    ASSERT_GE(archives.size(), 10u);
    for (const std::string& file : keybags) {
        SCOPED_TRACE(file);
        Keybag bag;
        if (!Parses(fixture::ReadFile(file), &bag)) continue;
        EXPECT_FALSE(bag.Salt().empty());
        for (const Keybag::ClassKey& key : bag.ClassKeys()) {
            EXPECT_NE(bag.Find(key.protectionClass), nullptr);
        }
    }
    for (const std::string& file : archives) {
        SCOPED_TRACE(file);
        const std::string bytes = fixture::ReadFile(file);
        KeyedArchive archive;
        if (!archive.Parse(bytes.data(), bytes.size())) continue;
        std::string data;
        uint64_t number = 0;
        archive.GetData("EncryptionKey", data);
        archive.GetInteger("Size", number);
    }
}

}  // namespace
