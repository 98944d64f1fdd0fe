// Replays the inputs the Manifest.mbdb fuzz target found interesting: each must read
// quietly, give 0 exactly when the format 5.0 signature is missing, and keep views that
// agree with each other.
#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture/backup_builder.h"
#include "manifest/mbdb.h"
#include "manifest_views.h"

namespace {

std::vector<std::string> CorpusFiles() {
    std::vector<std::string> files;
    const std::string folder = std::string(QUARN_TEST_DATA_DIR) + "/mbdb_corpus/";
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.') files.push_back(folder + entry->d_name);
        }
        closedir(dir);
    }
    return files;
}

TEST(MbdbCorpus, EveryInputReadsQuietly) {
    const std::vector<std::string> files = CorpusFiles();
    ASSERT_GE(files.size(), 10u);
    fixture::TempDir tmp;
    const std::string folder = tmp.path() + "/";
    for (const char* path : {"Library/SMS/sms.db", "Library/AddressBook/AddressBook.sqlitedb",
                             "Library/Notes/notes.sqlite"}) {
        ASSERT_TRUE(fixture::WriteFile(folder + fixture::FileIdFor("HomeDomain", path), "x"));
    }
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string bytes = fixture::ReadFile(file);
        ASSERT_TRUE(fixture::WriteFile(folder + "Manifest.mbdb", bytes));
        Mbdb reader;
        const int expected = bytes.compare(0, 6, std::string("mbdb\x05\x00", 6)) == 0 ? 1 : 0;
        EXPECT_EQ(expected, reader.ReadMBDB(folder.c_str()));
        EXPECT_LE(views::ByPath(reader).size(), views::Present(reader).size());
        for (const Mbdb::MBFileRecord* record : views::Present(reader)) {
            EXPECT_EQ(
                fixture::FileIdFor(std::string(record->domain), std::string(record->relativePath)),
                record->fileID);
        }
    }
}

}  // namespace
