// Manifest.mbdb reader: identifiers, field decoding, the three views, and quiet handling
// of cut, foreign and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fixture/backup_builder.h"
#include "manifest/mbdb.h"
#include "manifest_views.h"

namespace {

using fixture::BackupBuilder;
using fixture::FileEntry;
using fixture::ManifestKind;
using fixture::PutText;
using fixture::PutU16;
using fixture::PutU32;
using fixture::PutU64;
using fixture::TempDir;

const std::string kSignature("mbdb\x05\x00", 6);

// A record of a regular file with plain metadata and no properties.
std::string PlainRecord(const std::string& domain, const std::string& path) {
    std::string out;
    PutText(out, domain);
    PutText(out, path);
    PutText(out, "");
    PutText(out, "");
    PutText(out, "");
    PutU16(out, 0100644);
    PutU64(out, 7);
    PutU32(out, 501);
    PutU32(out, 501);
    PutU32(out, 1);
    PutU32(out, 2);
    PutU32(out, 3);
    PutU64(out, 10);
    out += '\x03';
    out += '\x00';
    return out;
}

// A folder with Manifest.mbdb holding the given bytes and a backup file for each of the
// (domain, path) pairs in present.
struct RawBackup {
    TempDir tmp;
    std::string folder = tmp.path() + "/";

    RawBackup(const std::string& mbdb,
              const std::vector<std::pair<std::string, std::string>>& present) {
        EXPECT_TRUE(fixture::WriteFile(folder + "Manifest.mbdb", mbdb));
        for (const auto& file : present) {
            EXPECT_TRUE(
                fixture::WriteFile(folder + fixture::FileIdFor(file.first, file.second), "x"));
        }
    }
};

std::vector<std::string> Paths(const Mbdb& reader) {
    std::vector<std::string> paths;
    for (const Mbdb::MBFileRecord* record : views::Present(reader)) {
        paths.emplace_back(record->relativePath);
    }
    return paths;
}

TEST(Mbdb, NamesBackupFilesBySha1OfDomainAndPathAndFillsTheViews) {
    TempDir tmp;
    BackupBuilder b(tmp.Path("backup"), ManifestKind::Mbdb);
    b.AddFile("HomeDomain", "Library/SMS/sms.db", "sms");
    b.AddFile("HomeDomain", "Library/AddressBook/AddressBook.sqlitedb", "ab");
    b.AddFolder("HomeDomain", "Library/SMS");
    b.AddLink("HomeDomain", "Library/link", "/var/mobile/target");
    b.AddMissingFile("HomeDomain", "Library/Notes/notes.sqlite");
    ASSERT_TRUE(b.Write());

    Mbdb reader;
    ASSERT_EQ(1, reader.ReadMBDB(b.BackupPath().c_str()));
    EXPECT_EQ(b.BackupPath(), reader.GetBackupPath());
    ASSERT_EQ(2u, views::Present(reader).size());
    const Mbdb::MBFileRecord* sms = views::Present(reader)[0];
    EXPECT_EQ("3d0d7e5fb2ce288813306e4d4636395e047a3d28", sms->fileID);
    EXPECT_EQ("HomeDomain", sms->domain);
    EXPECT_EQ(std::vector<std::string>{std::string(sms->fileID)}, reader.FileIDs(DatabaseKey::Sms));
    EXPECT_EQ(std::vector<std::string>{std::string(views::Present(reader)[1]->fileID)},
              reader.FileIDs(DatabaseKey::Contact));
    EXPECT_TRUE(reader.FileIDs(DatabaseKey::Note).empty());  // the backup lacks its file

    const auto byPath = views::ByPath(reader);
    auto found = byPath.find(std::string("Library/SMS/sms.db"));
    ASSERT_NE(byPath.end(), found);
    EXPECT_EQ(sms, found->second);
    EXPECT_EQ(byPath.end(), byPath.find(std::string("Library/SMS")));
}

TEST(Mbdb, DecodesEveryFieldOfARecord) {
    const std::string digest(
        "\x00\x01\x7f\x80\xff\x10\x20\x30\x40\x50\x60\x70\x80\x90\xa0\xb0"
        "\xc0\xd0\xe0\xf0",
        20);
    std::string mbdb = kSignature;
    PutText(mbdb, "MediaDomain");
    PutText(mbdb, "Media/Recordings/Recordings.db");
    PutU16(mbdb, 0xFFFF);  // link target: empty, no text bytes follow
    PutText(mbdb, digest);
    PutText(mbdb, "plain key ~\x7f");  // printable (0x7F included): kept as text
    PutU16(mbdb, 0100600);
    PutU32(mbdb, 0xFFFFFFFE);  // inode upper half, signed: -2
    PutU32(mbdb, 0x80000001);  // inode lower half, unsigned
    PutU32(mbdb, 501);
    PutU32(mbdb, 20);
    PutU32(mbdb, 1300000001);
    PutU32(mbdb, 1300000002);
    PutU32(mbdb, 0xFFFFFFFF);
    PutU64(mbdb, 123456789012ull);
    mbdb += '\x04';
    mbdb += '\x02';
    PutText(mbdb, "com.apple.assetsd.UUID");
    PutText(mbdb, std::string("\x01\x02", 2));
    PutU16(mbdb, 0xFFFF);  // empty property name
    PutText(mbdb, "text");
    mbdb += PlainRecord("MediaDomain", "Media/next");
    RawBackup backup(
        mbdb, {{"MediaDomain", "Media/Recordings/Recordings.db"}, {"MediaDomain", "Media/next"}});

    Mbdb reader;
    ASSERT_EQ(1, reader.ReadMBDB(backup.folder.c_str()));
    ASSERT_EQ(2u, views::Present(reader).size());
    const Mbdb::MBFileRecord& r = *views::Present(reader)[0];
    EXPECT_EQ(fixture::FileIdFor("MediaDomain", "Media/Recordings/Recordings.db"), r.fileID);
    EXPECT_EQ("", r.LinkTarget());
    EXPECT_EQ("00017F80FF102030405060708090A0B0C0D0E0F0", r.DataHash());
    EXPECT_EQ("plain key ~\x7f", r.EncryptionKey());
    EXPECT_EQ(0100600, r.mode);
    EXPECT_EQ(-2 * (int64_t{1} << 32) + 0x80000001, r.inode);
    EXPECT_EQ(501u, r.userId);
    EXPECT_EQ(20u, r.groupId);
    EXPECT_EQ(1300000001u, r.lastModified);
    EXPECT_EQ(1300000002u, r.lastAccessed);
    EXPECT_EQ(0xFFFFFFFFu, r.created);
    EXPECT_EQ(123456789012, r.size);
    EXPECT_EQ(4, r.protectionClass);
    ASSERT_EQ(2, r.propertyCount);
    EXPECT_EQ("com.apple.assetsd.UUID", r.properties[0].name);
    EXPECT_EQ("0102", r.properties[0].value);
    EXPECT_EQ("", r.properties[1].name);
    EXPECT_EQ("text", r.properties[1].value);
    EXPECT_EQ(std::vector<std::string>{std::string(r.fileID)},
              reader.FileIDs(DatabaseKey::Recording));
    EXPECT_EQ("Media/next", views::Present(reader)[1]->relativePath);
}

TEST(Mbdb, A255PropertyRecordIsReadWholeAndTheNextFollows) {
    TempDir tmp;
    BackupBuilder b(tmp.Path("backup"), ManifestKind::Mbdb);
    FileEntry many;
    many.domain = "HomeDomain";
    many.relativePath = "Library/many";
    many.contents = "x";
    for (int i = 0; i < 255; ++i) {
        many.properties.emplace_back("p" + std::to_string(i), std::string(1, '\0') + "v");
    }
    b.Add(many);
    b.AddFile("HomeDomain", "Library/after", "y");
    ASSERT_TRUE(b.Write());

    Mbdb reader;
    ASSERT_EQ(1, reader.ReadMBDB(b.BackupPath().c_str()));
    EXPECT_EQ((std::vector<std::string>{"Library/many", "Library/after"}), Paths(reader));
    const Mbdb::MBFileRecord& r = *views::Present(reader)[0];
    ASSERT_EQ(255, r.propertyCount);
    EXPECT_EQ("p254", r.properties[254].name);
    EXPECT_EQ("0076", r.properties[254].value);
}

// Cutting the file at any byte keeps exactly the records that end before the cut.
TEST(Mbdb, ACutFileKeepsEveryCompleteRecordBeforeTheCut) {
    TempDir tmp;
    BackupBuilder b(tmp.Path("backup"), ManifestKind::Mbdb);
    b.AddFile("HomeDomain", "Library/SMS/sms.db", "1");
    b.AddFile("HomeDomain", "Library/two", "2");
    FileEntry last;
    last.domain = "HomeDomain";
    last.relativePath = "Library/three";
    last.contents = "3";
    last.properties = {{"name", "value"}, {"other", std::string("\xff", 1)}};
    b.Add(last);
    ASSERT_TRUE(b.Write());
    const std::string whole = b.MbdbBytes();
    std::vector<size_t> recordEnds;  // file offsets where each record ends
    {
        std::string one = kSignature;
        for (const char* path : {"Library/SMS/sms.db", "Library/two"}) {
            BackupBuilder single(tmp.Path("single"), ManifestKind::Mbdb);
            single.AddFile("HomeDomain", path, "x");
            one += single.MbdbBytes().substr(kSignature.size());
            recordEnds.push_back(one.size());
        }
        recordEnds.push_back(whole.size());
    }

    for (size_t cut = kSignature.size(); cut <= whole.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        ASSERT_TRUE(fixture::WriteFile(b.BackupPath() + "Manifest.mbdb", whole.substr(0, cut)));
        size_t complete = 0;
        while (complete < recordEnds.size() && recordEnds[complete] <= cut) ++complete;
        Mbdb reader;
        ASSERT_EQ(1, reader.ReadMBDB(b.BackupPath().c_str()));
        EXPECT_EQ(complete, views::Present(reader).size());
        EXPECT_EQ(complete, views::ByPath(reader).size());
        EXPECT_EQ(complete >= 1 ? 1u : 0u, reader.FileIDs(DatabaseKey::Sms).size());
    }
}

TEST(Mbdb, RefusesFilesWithoutTheFormat5Signature) {
    struct Case {
        const char* name;
        std::string bytes;
        bool write;
    };
    const std::string record = PlainRecord("HomeDomain", "Library/SMS/sms.db");
    const Case cases[] = {
        {"missing", "", false},
        {"empty", "", true},
        {"short signature", "mbdb\x05", true},
        {"format 4.0", std::string("mbdb\x04\x00", 6) + record, true},
        {"other magic", std::string("mbdx\x05\x00", 6) + record, true},
        {"older index", std::string("mbdx\x02\x00", 6), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        std::string folder = tmp.path() + "/";
        if (c.write) {
            ASSERT_TRUE(fixture::WriteFile(folder + "Manifest.mbdb", c.bytes));
        }
        ASSERT_TRUE(fixture::WriteFile(
            folder + fixture::FileIdFor("HomeDomain", "Library/SMS/sms.db"), "x"));
        Mbdb reader;
        EXPECT_EQ(0, reader.ReadMBDB(folder.c_str()));
        EXPECT_TRUE(views::Present(reader).empty());
        EXPECT_TRUE(views::ByPath(reader).empty());
        EXPECT_TRUE(reader.FileIDs(DatabaseKey::Sms).empty());
        EXPECT_EQ(folder, reader.GetBackupPath());
    }
}

TEST(Mbdb, DamagedContentAfterTheSignatureEndsReadingQuietly) {
    const std::string good = PlainRecord("HomeDomain", "Library/SMS/sms.db");
    std::string hugeLength = good;
    PutU16(hugeLength, 0xFFFE);  // a domain of 65534 bytes, but the file ends
    hugeLength += "short";
    std::string random = good;
    uint32_t state = 12345;
    for (int i = 0; i < 4096; ++i) {
        state = state * 1103515245u + 12345u;
        random += static_cast<char>(state >> 24);
    }
    std::string hugeProperties = good.substr(0, good.size() - 1) + '\xff';  // 255 announced
    PutText(hugeProperties, "only one");

    const std::pair<std::string, size_t> cases[] = {
        {good, 1}, {hugeLength, 1}, {random, 1}, {hugeProperties, 0}};
    for (const auto& c : cases) {
        RawBackup backup(kSignature + c.first, {{"HomeDomain", "Library/SMS/sms.db"}});
        Mbdb reader;
        EXPECT_EQ(1, reader.ReadMBDB(backup.folder.c_str()));
        EXPECT_EQ(c.second, views::Present(reader).size());
    }
}

TEST(Mbdb, SamePathInTwoDomainsIsListedTwiceAndMappedToTheLater) {
    TempDir tmp;
    BackupBuilder b(tmp.Path("backup"), ManifestKind::Mbdb);
    b.AddFile("HomeDomain", "Library/SMS/sms.db", "a");
    b.AddFile("AppDomain-com.example", "Library/SMS/sms.db", "b");
    ASSERT_TRUE(b.Write());

    Mbdb reader;
    ASSERT_EQ(1, reader.ReadMBDB(b.BackupPath().c_str()));
    const std::string home = fixture::FileIdFor("HomeDomain", "Library/SMS/sms.db");
    const std::string app = fixture::FileIdFor("AppDomain-com.example", "Library/SMS/sms.db");
    ASSERT_EQ(2u, views::Present(reader).size());
    EXPECT_EQ((std::vector<std::string>{home, app}), reader.FileIDs(DatabaseKey::Sms));
    const auto byPath = views::ByPath(reader);
    ASSERT_EQ(1u, byPath.size());
    EXPECT_EQ(app, byPath.find(std::string("Library/SMS/sms.db"))->second->fileID);
}

TEST(Mbdb, KeyListsMatchWholePathsExactlyAndTheMapIsInByteOrder) {
    const std::pair<const char*, DatabaseKey> known[] = {
        {"Library/Calendar/Calendar.sqlitedb", DatabaseKey::Calendar},
        {"Library/CallHistory/call_history.db", DatabaseKey::CallHistory},
        {"Library/CallHistoryDB/CallHistory.storedata", DatabaseKey::CallHistoryStoreOlder},
        {"Library/AddressBook/AddressBook.sqlitedb", DatabaseKey::Contact},
        {"Library/Notes/notes.sqlite", DatabaseKey::Note},
        {"NoteStore.sqlite", DatabaseKey::NoteStore},
        {"Media/PhotoData/Photos.sqlite", DatabaseKey::Photo},
        {"Media/Recordings/Recordings.db", DatabaseKey::Recording},
        {"Library/Safari/History.plist", DatabaseKey::SafariHistoryPlist},
        {"Library/Safari/Bookmarks.db", DatabaseKey::SafariBookmark},
        {"Library/SMS/sms.db", DatabaseKey::Sms},
    };
    TempDir tmp;
    BackupBuilder b(tmp.Path("backup"), ManifestKind::Mbdb);
    for (const auto& k : known) b.AddFile("HomeDomain", k.first, "x");
    // Near misses: letter case, a prefix, a longer path, a database the list does not know.
    for (const char* near : {"Library/sms/sms.db", "library/SMS/sms.db", "Library/SMS/sms.db-wal",
                             "/Library/SMS/sms.db", "Library/SMS/sms.d",
                             "Library/Safari/History.db", "\xc3\xa9t\xc3\xa9", "Zeta", "alpha"}) {
        b.AddFile("HomeDomain", near, "x");
    }
    ASSERT_TRUE(b.Write());

    Mbdb reader;
    ASSERT_EQ(1, reader.ReadMBDB(b.BackupPath().c_str()));
    for (const auto& k : known) {
        SCOPED_TRACE(k.first);
        EXPECT_EQ(std::vector<std::string>{fixture::FileIdFor("HomeDomain", k.first)},
                  reader.FileIDs(k.second));
    }
    std::vector<std::string> keys;
    const auto byPath = views::ByPath(reader);
    for (auto it = byPath.begin(); it != byPath.end(); ++it) {
        keys.emplace_back(it->second->relativePath);
    }
    std::vector<std::string> sorted = Paths(reader);
    std::sort(sorted.begin(), sorted.end());  // std::string orders bytes as unsigned
    EXPECT_EQ(sorted, keys);
    EXPECT_EQ("\xc3\xa9t\xc3\xa9", keys.back());
    EXPECT_EQ(byPath.end(), byPath.find(std::string("library/sms/sms.db")));
}

}  // namespace
