// Manifest.db reader: which rows are kept, the three views, and that reading a backup
// (either manifest kind) never creates or changes anything in its folder.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "manifest/manifest_db.h"
#include "manifest/mbdb.h"
#include "manifest_views.h"

namespace {

using fixture::BackupBuilder;
using fixture::FileEntry;
using fixture::ManifestKind;
using fixture::TempDir;

FileEntry WithId(const std::string& id, const std::string& domain, const std::string& path) {
    FileEntry entry;
    entry.fileID = id;
    entry.domain = domain;
    entry.relativePath = path;
    entry.contents = "x";
    return entry;
}

std::vector<std::string> Ids(const ManifestDb& reader) {
    std::vector<std::string> ids;
    for (const ManifestDb::DBFileRecord* record : views::Present(reader))
        ids.emplace_back(record->fileID);
    return ids;
}

// Every file under folder with its bytes and mode, to compare before and after.
void Snapshot(const std::string& folder, std::map<std::string, std::string>& out) {
    DIR* dir = opendir(folder.c_str());
    ASSERT_NE(nullptr, dir) << folder;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::string path = folder + "/" + name;
        struct stat info;
        ASSERT_EQ(0, lstat(path.c_str(), &info));
        if (S_ISDIR(info.st_mode)) {
            out[path] = "dir " + std::to_string(info.st_mode);
            Snapshot(path, out);
        } else {
            out[path] = std::to_string(info.st_mode) + " " + fixture::ReadFile(path);
        }
    }
    closedir(dir);
}

TEST(ManifestDb, KeepsRowsWhoseBackupFileIsPresent) {
    TempDir tmp;
    BackupBuilder b(tmp.Path("backup"), ManifestKind::Db);
    const std::string id = "0123abcd0123abcd0123abcd0123abcd0123abcd";
    b.Add(WithId(id, "HomeDomain", "Library/SMS/sms.db"));
    b.AddFolder("HomeDomain", "Library/SMS");
    b.AddLink("HomeDomain", "Library/link", "target");
    b.AddMissingFile("HomeDomain", "Library/Notes/notes.sqlite");
    b.AddFile("CameraRollDomain", "Media/DCIM/100APPLE/IMG_0001.JPG", "jpeg");
    // Null columns, a null identifier, and an identifier that would leave the folder.
    b.AddManifestSql(
        "INSERT INTO Files VALUES ('ffee0000000000000000000000000000000000ff', NULL, NULL, NULL, "
        "NULL);"
        "INSERT INTO Files VALUES (NULL, 'HomeDomain', 'Library/null', 1, NULL);"
        "INSERT INTO Files VALUES ('./../outside', 'HomeDomain', 'Library/SMS/sms.db', 1, NULL);");
    ASSERT_TRUE(b.Write());
    ASSERT_TRUE(fixture::MakeDirs(b.BackupPath() + "ff"));
    ASSERT_TRUE(
        fixture::WriteFile(b.BackupPath() + "ff/ffee0000000000000000000000000000000000ff", "x"));
    // Without the guard, "./../outside" would name this file beside the backup folder.
    ASSERT_TRUE(fixture::WriteFile(tmp.Path("outside"), "not part of the backup"));

    ManifestDb reader;
    ASSERT_EQ(1, reader.ReadDb(b.BackupPath().c_str()));
    const std::string jpeg =
        fixture::FileIdFor("CameraRollDomain", "Media/DCIM/100APPLE/IMG_0001.JPG");
    EXPECT_EQ((std::vector<std::string>{id, jpeg, "ffee0000000000000000000000000000000000ff"}),
              Ids(reader));
    const ManifestDb::DBFileRecord& sms = *views::Present(reader)[0];
    EXPECT_EQ("HomeDomain", sms.domain);
    EXPECT_EQ(1, sms.flags);
    const ManifestDb::DBFileRecord& nulls = *views::Present(reader)[2];
    EXPECT_EQ("", nulls.relativePath);
    EXPECT_EQ("", nulls.domain);
    EXPECT_EQ(0, nulls.flags);
    EXPECT_EQ(std::vector<std::string>{id}, reader.FileIDs(DatabaseKey::Sms));
    EXPECT_TRUE(reader.FileIDs(DatabaseKey::Note).empty());

    ManifestDb::DBFileRecord copy = sms;  // records copy all four fields
    EXPECT_EQ(sms.fileID, copy.fileID);
    EXPECT_EQ(sms.relativePath, copy.relativePath);
    EXPECT_EQ(sms.domain, copy.domain);
    EXPECT_EQ(sms.flags, copy.flags);
    EXPECT_TRUE(copy.IsAlive());

    const auto byPath = views::ByPath(reader);
    auto found = byPath.find(std::string("Media/DCIM/100APPLE/IMG_0001.JPG"));
    ASSERT_NE(byPath.end(), found);
    EXPECT_EQ(jpeg, found->second->fileID);
}

TEST(ManifestDb, SamePathInTwoDomainsIsListedTwiceAndMappedToTheLater) {
    TempDir tmp;
    BackupBuilder b(tmp.Path("backup"), ManifestKind::Db);
    b.AddFile("HomeDomain", "Library/SMS/sms.db", "a");
    b.AddFile("AppDomainGroup-group.example", "Library/SMS/sms.db", "b");
    ASSERT_TRUE(b.Write());

    ManifestDb reader;
    ASSERT_EQ(1, reader.ReadDb(b.BackupPath().c_str()));
    const std::vector<std::string> rowOrder = Ids(reader);
    ASSERT_EQ(2u, rowOrder.size());
    EXPECT_EQ(rowOrder, reader.FileIDs(DatabaseKey::Sms));
    const auto byPath = views::ByPath(reader);
    ASSERT_EQ(1u, byPath.size());
    EXPECT_EQ(rowOrder[1], byPath.begin()->second->fileID);
}

TEST(ManifestDb, KeyListsMatchWholePathsExactly) {
    const std::pair<const char*, DatabaseKey> known[] = {
        {"Library/Calendar/Calendar.sqlitedb", DatabaseKey::Calendar},
        {"Library/CallHistoryDB/CallHistory.storedata", DatabaseKey::CallHistoryStore},
        {"Library/AddressBook/AddressBook.sqlitedb", DatabaseKey::Contact},
        {"Library/Notes/notes.sqlite", DatabaseKey::Note},
        {"NoteStore.sqlite", DatabaseKey::NoteStore},
        {"Media/PhotoData/Photos.sqlite", DatabaseKey::Photo},
        {"Media/Recordings/Recordings.db", DatabaseKey::Recording},
        {"Library/Safari/History.plist", DatabaseKey::SafariHistoryPlist},
        {"Library/Safari/History.db", DatabaseKey::SafariHistoryDb},
        {"Library/Safari/Bookmarks.db", DatabaseKey::SafariBookmark},
        {"Library/SMS/sms.db", DatabaseKey::Sms},
    };
    TempDir tmp;
    BackupBuilder b(tmp.Path("backup"), ManifestKind::Db);
    for (const auto& k : known) b.AddFile("HomeDomain", k.first, "x");
    for (const char* near : {"Library/sms/sms.db", "library/SMS/sms.db", "Library/SMS/sms.db ",
                             "Library/CallHistory/call_history.db"}) {
        b.AddFile("HomeDomain", near, "x");
    }
    ASSERT_TRUE(b.Write());

    ManifestDb reader;
    ASSERT_EQ(1, reader.ReadDb(b.BackupPath().c_str()));
    for (const auto& k : known) {
        SCOPED_TRACE(k.first);
        EXPECT_EQ(std::vector<std::string>{fixture::FileIdFor("HomeDomain", k.first)},
                  reader.FileIDs(k.second));
    }
    EXPECT_EQ(15u, views::Present(reader).size());
    const auto byPath = views::ByPath(reader);
    EXPECT_EQ(byPath.end(), byPath.find(std::string("library/sms/sms.db")));
}

TEST(ManifestDb, UnreadableManifestsGiveZeroAndCreateNothing) {
    enum class Form { Missing, Bytes, WithoutFiles };
    std::string text, noise;
    while (text.size() < 4096) text += "This is plain text, not a database at all. ";
    uint32_t state = 99;  // an encrypted manifest looks like noise from its first byte on
    while (noise.size() < 4096) {
        state = state * 1103515245u + 12345u;
        noise += static_cast<char>(state >> 24);
    }
    struct Case {
        const char* name;
        Form form;
        std::string bytes;
    };
    const Case cases[] = {
        {"missing", Form::Missing, ""},
        {"empty file", Form::Bytes, ""},
        {"not SQLite", Form::Bytes, text},
        {"encrypted", Form::Bytes, noise},
        {"without Files", Form::WithoutFiles, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        BackupBuilder b(tmp.Path("backup"), ManifestKind::Db);
        b.AddFile("HomeDomain", "Library/SMS/sms.db", "x");
        if (c.form == Form::WithoutFiles) b.WithoutFilesTable();
        ASSERT_TRUE(b.Write());
        const std::string manifest = b.BackupPath() + "Manifest.db";
        if (c.form != Form::WithoutFiles) {
            ASSERT_EQ(0, remove(manifest.c_str()));
        }
        if (c.form == Form::Bytes) {
            ASSERT_TRUE(fixture::WriteFile(manifest, c.bytes));
        }
        std::map<std::string, std::string> before, after;
        Snapshot(tmp.path(), before);
        ManifestDb reader;
        EXPECT_EQ(0, reader.ReadDb(b.BackupPath().c_str()));
        EXPECT_TRUE(views::Present(reader).empty());
        EXPECT_TRUE(views::ByPath(reader).empty());
        EXPECT_TRUE(reader.FileIDs(DatabaseKey::Sms).empty());
        Snapshot(tmp.path(), after);
        EXPECT_EQ(before, after);
    }
}

// Analysed through the service, from a read-only folder: a WAL-mode Manifest.db (its -wal
// and -shm files absent) and a Manifest.mbdb are read in full, and the folder is
// byte-for-byte what it was, with no journal or side file.
TEST(ManifestDb, AnalysisLeavesAReadOnlyBackupUntouched) {
    for (ManifestKind kind : {ManifestKind::Db, ManifestKind::Mbdb}) {
        SCOPED_TRACE(kind == ManifestKind::Db ? "Manifest.db" : "Manifest.mbdb");
        TempDir tmp;
        BackupBuilder b(tmp.Path("backup"), kind);
        b.AddFile("HomeDomain", "Library/SMS/sms.db", "x");
        b.AddFile("HomeDomain", "Library/Notes/notes.sqlite", "y");
        ASSERT_TRUE(b.Write());
        if (kind == ManifestKind::Db) {
            sqlite3* db = nullptr;
            ASSERT_EQ(SQLITE_OK, sqlite3_open((b.BackupPath() + "Manifest.db").c_str(), &db));
            ASSERT_EQ(SQLITE_OK,
                      sqlite3_exec(db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr));
            sqlite3_close(db);
            ASSERT_EQ(2, fixture::ReadFile(b.BackupPath() + "Manifest.db")[18]);  // WAL header
        }
        ASSERT_EQ(0, chmod(b.BackupPath().c_str(), 0555));

        std::map<std::string, std::string> before, after;
        Snapshot(tmp.path(), before);
        int result = -1;
        size_t kept = 0;
        {
            fixture::DevicePtr device = fixture::AnalyzedDevice(b, &result);
            ASSERT_NE(nullptr, device->manifest);
            kept = kind == ManifestKind::Db
                       ? views::Present(*static_cast<const ManifestDb*>(device->manifest)).size()
                       : views::Present(*static_cast<const Mbdb*>(device->manifest)).size();
        }
        EXPECT_EQ(1, result);
        EXPECT_EQ(2u, kept);
        Snapshot(tmp.path(), after);
        EXPECT_EQ(before, after);
        chmod(b.BackupPath().c_str(), 0755);
    }
}

TEST(ManifestDb, BackupFilesLieInTheSubfolderOfTheirFirstTwoCharacters) {
    TempDir tmp;
    BackupBuilder b(tmp.Path("backup"), ManifestKind::Db);
    const std::string id = "0123abcd0123abcd0123abcd0123abcd0123abcd";
    b.Add(WithId(id, "HomeDomain", "Library/SMS/sms.db"));
    ASSERT_TRUE(b.Write());
    // The same name directly in the folder is not the backup's file.
    ASSERT_EQ(0, rename((b.BackupPath() + "01/" + id).c_str(), (b.BackupPath() + id).c_str()));
    ManifestDb reader;
    ASSERT_EQ(1, reader.ReadDb(b.BackupPath().c_str()));
    EXPECT_TRUE(views::Present(reader).empty());
    ASSERT_EQ(0, rename((b.BackupPath() + id).c_str(), (b.BackupPath() + "01/" + id).c_str()));
    ManifestDb again;
    ASSERT_EQ(1, again.ReadDb(b.BackupPath().c_str()));
    EXPECT_EQ(std::vector<std::string>{id}, Ids(again));
}

}  // namespace
