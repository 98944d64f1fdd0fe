// The backup fixture itself: hashed names, where backup files land, and the exact bytes of
// a Manifest.mbdb record, so that reader tests stand on a known layout.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "fixture/backup_builder.h"

using fixture::BackupBuilder;
using fixture::FileEntry;
using fixture::ManifestKind;

TEST(Fixture, HashedNamesAndStoredPaths) {
    EXPECT_EQ(fixture::FileIdFor("HomeDomain", "Library/SMS/sms.db"),
              "3d0d7e5fb2ce288813306e4d4636395e047a3d28");
    fixture::TempDir tmp;
    BackupBuilder db(tmp.Path("db"), ManifestKind::Db);
    BackupBuilder mbdb(tmp.Path("mbdb"), ManifestKind::Mbdb);
    for (BackupBuilder* b : {&db, &mbdb}) {
        b->AddFile("HomeDomain", "Library/SMS/sms.db", "sms")
            .AddMissingFile("HomeDomain", "gone.txt")
            .AddFolder("HomeDomain", "Library")
            .AddLink("HomeDomain", "link", "/x");
        ASSERT_TRUE(b->Write());
        EXPECT_EQ(fixture::ReadFile(b->StoredPath("HomeDomain", "Library/SMS/sms.db")), "sms");
        struct stat info;
        for (const char* path : {"gone.txt", "Library", "link"}) {
            EXPECT_NE(stat(b->StoredPath("HomeDomain", path).c_str(), &info), 0) << path;
        }
    }
    EXPECT_EQ(db.StoredPath("3d0d7e5fb2ce288813306e4d4636395e047a3d28"),
              tmp.Path("db/3d/3d0d7e5fb2ce288813306e4d4636395e047a3d28"));
    EXPECT_EQ(mbdb.StoredPath("3d0d7e5fb2ce288813306e4d4636395e047a3d28"),
              tmp.Path("mbdb/3d0d7e5fb2ce288813306e4d4636395e047a3d28"));
}

TEST(Fixture, MbdbRecordLayout) {
    fixture::TempDir tmp;
    FileEntry entry;
    entry.domain = "D";
    entry.relativePath = "p";
    entry.contents = "abc";
    entry.dataHash = std::string("\x00\xff", 2);
    entry.properties = {{"k", "v"}};
    BackupBuilder b(tmp.Path("b"), ManifestKind::Mbdb);
    b.Add(entry).TruncateMbdbAt(20);
    const std::string expected = std::string("mbdb\x05\x00", 6) +  // signature
                                 std::string(
                                     "\x00\x01"
                                     "D\x00\x01p",
                                     6) +                              // domain, path
                                 std::string("\xff\xff", 2) +          // empty link
                                 std::string("\x00\x02\x00\xff", 4) +  // data hash
                                 std::string("\xff\xff", 2) +          // empty key
                                 std::string("\x81\xa4", 2) +          // mode 0100644
                                 std::string(8 + 4 * 5, '?') +         // inode .. times
                                 std::string("\x00\x00\x00\x00\x00\x00\x00\x03", 8) +  // size
                                 std::string("\x03\x01", 2) +  // protection, properties
                                 std::string("\x00\x01k\x00\x01v", 6);
    std::string bytes = b.MbdbBytes();
    ASSERT_EQ(bytes.size(), expected.size());
    bytes.replace(22, 28, std::string(28, '?'));
    EXPECT_EQ(bytes, expected);
    ASSERT_TRUE(b.Write());
    EXPECT_EQ(fixture::ReadFile(b.BackupPath() + "Manifest.mbdb"), b.MbdbBytes().substr(0, 20));
}
