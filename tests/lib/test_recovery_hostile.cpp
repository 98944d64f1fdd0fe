// The recovery engine on damaged and hostile files: cycles in the freelist and in overflow
// chains, page numbers past the end, header fields out of range, a log with a wrong salt
// or checksum, and the committed fuzz corpus. Each gives a quiet, honest result: no crash,
// no hang, no write; what is not a database gives NULL at the boundary.
#include <dirent.h>
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/quarn_handles.h"
#include "fixture/backup_builder.h"
#include "fixture/deleted_rows_fixture.h"
#include "recovery/page_source.h"
#include "recovery/recovery_engine.h"
#include "service/database_recovery.h"

namespace {

using fixture::RecoverySetting;

const char kSchema[] =
    "CREATE TABLE notes(id INTEGER PRIMARY KEY, title TEXT, body TEXT, n INTEGER);";

void Put32(std::string* bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) (*bytes)[at + size_t(i)] = char(value >> (24 - 8 * i));
}

uint32_t Get32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | uint8_t(bytes[at + size_t(i)]);
    return value;
}

// A fixture database with overflow pages and a freelist, 1024-byte pages.
std::string Build(const std::string& path,
                  RecoverySetting::Journal journal = RecoverySetting::Journal::Delete) {
    RecoverySetting setting;
    setting.pageSize = 1024;
    setting.overflowTexts = true;
    setting.journal = journal;
    fixture::DeletedRowsFixture rows(kSchema);
    EXPECT_TRUE(rows.Write(path, setting));
    return fixture::ReadFile(path);
}

struct Damage {
    const char* name;
    std::function<void(std::string*)> apply;
    bool database;  // still read as a database
};

}  // namespace

TEST(RecoveryHostile, DamagedFilesGiveWhatCanBeReadQuietly) {
    fixture::TempDir tmp;
    const std::string original = Build(tmp.Path("original.db"));
    ASSERT_GT(Get32(original, 36), 0u) << "the fixture needs freelist pages";
    const uint32_t pages = uint32_t(original.size() / 1024);
    const std::vector<Damage> damages = {
        {"freelist trunk pointing at itself",
         [](std::string* b) { Put32(b, size_t(Get32(*b, 32) - 1) * 1024, Get32(*b, 32)); }, true},
        {"freelist head past the end", [](std::string* b) { Put32(b, 32, 0xFFFFFFF0u); }, true},
        {"freelist leaf count past the page",
         [](std::string* b) { Put32(b, size_t(Get32(*b, 32) - 1) * 1024 + 4, 0x7FFFFFFF); }, true},
        {"every free page links to itself (overflow cycles)",
         [pages](std::string* b) {
             for (uint32_t p = 2; p <= pages; ++p) {
                 const size_t at = size_t(p - 1) * 1024;
                 if ((*b)[at] != 0x0d && (*b)[at] != 0x05 && (*b)[at] != 0x0a && (*b)[at] != 0x02)
                     Put32(b, at, p);
             }
         },
         true},
        {"page count in the header far past the file",
         [](std::string* b) { Put32(b, 28, 0x7FFFFFFF); }, true},
        {"root pages in the schema past the end",
         [](std::string* b) {
             for (size_t at = 100; at + 4 < 1024; ++at) {
                 if ((*b)[at] == 'C' && b->compare(at, 12, "CREATE TABLE") == 0)
                     (*b)[at - 1] = char(0x7F);
             }
         },
         true},
        {"b-tree child pointers past the end",
         [pages](std::string* b) {
             for (uint32_t p = 2; p <= pages; ++p) {
                 if ((*b)[size_t(p - 1) * 1024] == 0x05)
                     Put32(b, size_t(p - 1) * 1024 + 8, 0xFFFFFF00u);
             }
         },
         true},
        {"cut in the middle of a page", [](std::string* b) { b->resize(b->size() - 700); }, true},
        {"page size 3",
         [](std::string* b) {
             (*b)[16] = 0;
             (*b)[17] = 3;
         },
         false},
        {"reserved bytes leaving less than 480",
         [](std::string* b) {
             (*b)[20] = char(600);
             (*b)[16] = 2;
             (*b)[17] = 0;
         },
         false},
        {"magic text wrong", [](std::string* b) { (*b)[0] = 'X'; }, false},
        {"only the header", [](std::string* b) { b->resize(100); }, false},
        {"empty", [](std::string* b) { b->clear(); }, false},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        std::string bytes = original;
        damage.apply(&bytes);
        const std::string path = tmp.Path("damaged.db");
        ASSERT_TRUE(fixture::WriteFile(path, bytes));
        std::vector<RecoveredRecord> records;
        RecoveryEngine engine;
        EXPECT_EQ(engine.Run(path, &records), damage.database);
        PlistPtr list(RecoverDatabaseRecords(path.c_str()));
        EXPECT_EQ(list != nullptr, damage.database);
        EXPECT_EQ(fixture::ReadFile(path), bytes);
    }
}

TEST(RecoveryHostile, LogFramesAfterABadChecksumOrSaltNeverDefineTheCurrentState) {
    fixture::TempDir tmp;
    const std::string path = tmp.Path("wal.db");
    Build(path, RecoverySetting::Journal::WalOpen);
    const std::string log = fixture::ReadFile(path + "-wal");
    PageSource intact;
    ASSERT_TRUE(intact.Open(path));
    const size_t frames = intact.wal().frames().size();
    ASSERT_GT(frames, 4u);
    ASSERT_EQ(intact.wal().validFrames(), frames);
    const size_t frameSize = 24 + 1024;
    struct Case {
        const char* name;
        size_t at;  // byte of the log to change
    };
    const size_t middle = 32 + (frames / 2) * frameSize;
    for (const Case& change : {Case{"checksum of a middle frame", middle + 16},
                               Case{"salt of a middle frame", middle + 8},
                               Case{"page byte of a middle frame", middle + 24 + 500},
                               Case{"salt in the log header", 16}}) {
        SCOPED_TRACE(change.name);
        std::string damaged = log;
        damaged[change.at] = char(damaged[change.at] ^ 0x5A);
        ASSERT_TRUE(fixture::WriteFile(path + "-wal", damaged));
        PageSource source;
        ASSERT_TRUE(source.Open(path));
        const size_t valid = change.at == 16 ? 0 : frames / 2;
        EXPECT_EQ(source.wal().validFrames(), valid);
        EXPECT_EQ(source.wal().frames().size(), frames);  // still carved as older images
        for (const auto& current : source.wal().committed()) {
            const auto& all = source.wal().frames();
            const auto where = std::find_if(
                all.begin(), all.end(),
                [&current](const WalFile::Frame& f) { return f.offset == current.second; });
            ASSERT_NE(where, all.end());
            EXPECT_LT(size_t(where - all.begin()), valid);
        }
        std::vector<RecoveredRecord> records;
        RecoveryEngine engine;
        EXPECT_TRUE(engine.Run(path, &records));
    }
}

TEST(RecoveryBoundary, RecordsAsPropertyListsAndNullForWhatIsNoDatabase) {
    fixture::TempDir tmp;
    const std::string path = tmp.Path("values.db");
    fixture::DeletedRowsFixture rows(
        "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, n INTEGER, r REAL, b BLOB, z);");
    RecoverySetting setting;
    setting.journal = RecoverySetting::Journal::WalOpen;
    ASSERT_TRUE(rows.Write(path, setting));
    PlistPtr list(RecoverDatabaseRecords(path.c_str()));
    ASSERT_TRUE(list);
    ASSERT_GT(plist_array_get_size(list.get()), 0u);
    bool negative = false;
    for (uint32_t i = 0; i < plist_array_get_size(list.get()); ++i) {
        plist_t record = plist_array_get_item(list.get(), i);
        char* table = nullptr;
        plist_get_string_val(plist_dict_get_item(record, "table"), &table);
        const std::string name = table;
        free(table);
        if (name != "t") continue;
        plist_t values = plist_dict_get_item(record, "values");
        plist_t types = plist_dict_get_item(record, "types");
        ASSERT_EQ(plist_array_get_size(values), 6u);
        ASSERT_EQ(plist_array_get_size(types), 6u);
        ASSERT_NE(plist_dict_get_item(record, "page"), nullptr);
        ASSERT_NE(plist_dict_get_item(record, "source"), nullptr);
        for (uint32_t c = 0; c < 6; ++c) {
            char* type = nullptr;
            plist_get_string_val(plist_array_get_item(types, c), &type);
            const std::string kind = type;
            free(type);
            const plist_type node = plist_get_node_type(plist_array_get_item(values, c));
            if (kind == "integer") {
                EXPECT_EQ(node, PLIST_UINT);
                uint64_t value = 0;
                plist_get_uint_val(plist_array_get_item(values, c), &value);
                negative = negative || int64_t(value) < 0;
            } else if (kind == "real") {
                EXPECT_EQ(node, PLIST_REAL);
            } else if (kind == "blob") {
                EXPECT_EQ(node, PLIST_DATA);
            } else {
                EXPECT_EQ(node, PLIST_STRING) << kind;
            }
        }
    }
    EXPECT_TRUE(negative) << "the fixture writes negative integers";

    // Nothing deleted: an empty array. Not a database, or no file: NULL.
    const std::string fresh = tmp.Path("fresh.db");
    fixture::DeletedRowsFixture none("CREATE TABLE t(a TEXT);");
    RecoverySetting empty;
    empty.rowsPerTable = 0;
    ASSERT_TRUE(none.Write(fresh, empty));
    PlistPtr nothing(RecoverDatabaseRecords(fresh.c_str()));
    ASSERT_TRUE(nothing);
    EXPECT_EQ(plist_array_get_size(nothing.get()), 0u);
    ASSERT_TRUE(fixture::WriteFile(tmp.Path("text.db"), "just some text, not a database"));
    EXPECT_EQ(RecoverDatabaseRecords(tmp.Path("text.db").c_str()), nullptr);
    EXPECT_EQ(RecoverDatabaseRecords(tmp.Path("absent.db").c_str()), nullptr);
    EXPECT_EQ(RecoverDatabaseRecords(tmp.path().c_str()), nullptr);  // a folder
    EXPECT_EQ(RecoverDatabaseRecords(nullptr), nullptr);
}

TEST(RecoveryCorpus, EveryInputReadsQuietly) {
    const std::string folder = std::string(QUARN_TEST_DATA_DIR) + "/recovery_corpus/";
    std::vector<std::string> files;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.') files.push_back(folder + entry->d_name);
        }
        closedir(dir);
    }
    ASSERT_GE(files.size(), 8u);
    fixture::TempDir tmp;
    const std::string path = tmp.Path("input.db");
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        // Fed as the fuzz target feeds it: mode byte, database length, database, other file.
        const std::string bytes = fixture::ReadFile(file);
        ASSERT_GE(bytes.size(), 5u);
        size_t length = size_t(Get32(bytes, 1));
        length = std::min(length, bytes.size() - 5);
        unlink((path + "-wal").c_str());
        unlink((path + "-journal").c_str());
        ASSERT_TRUE(fixture::WriteFile(path, bytes.substr(5, length)));
        const int mode = uint8_t(bytes[0]) % 3;
        if (mode != 0) {
            ASSERT_TRUE(fixture::WriteFile(path + (mode == 1 ? "-wal" : "-journal"),
                                           bytes.substr(5 + length)));
        }
        PlistPtr list(RecoverDatabaseRecords(path.c_str()));
    }
}
