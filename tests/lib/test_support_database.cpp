// The one opening helper for a backup's SQLite files: read-only, immutable, never writing.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "base/backup_database.h"
#include "fixture/backup_builder.h"

namespace {

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (struct dirent* entry = readdir(dir)) names.insert(entry->d_name);
        closedir(dir);
    }
    return names;
}

int CountRows(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "select count(*) from t", -1, &statement, nullptr) != SQLITE_OK) {
        return -1;
    }
    int count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
    sqlite3_finalize(statement);
    return count;
}

const char kTable[] = "create table t(x); insert into t values (1), (2), (3);";

}  // namespace

TEST(BackupDatabase, MissingFileFailsAndIsNeverCreated) {
    fixture::TempDir tmp;
    EXPECT_FALSE(OpenBackupDatabase(tmp.Path("nothing.db")));
    EXPECT_FALSE(OpenBackupDatabase(""));
    EXPECT_EQ(Names(tmp.path()), (std::set<std::string>{".", ".."}));
}

TEST(BackupDatabase, OpensAwkwardFolderNames) {
    fixture::TempDir tmp;
    for (const char* name : {"a b", "what?", "hash#tag", "50%25", "Ünïcødé 电话", "x&mode=rw"}) {
        const std::string folder = tmp.Path(name);
        ASSERT_TRUE(fixture::MakeDirs(folder));
        ASSERT_TRUE(fixture::WriteSqliteDatabase(folder + "/d b?.db", kTable));
        SqlitePtr db = OpenBackupDatabase(folder + "/d b?.db");
        ASSERT_TRUE(db) << name;
        EXPECT_EQ(CountRows(db.get()), 3) << name;
    }
}

TEST(BackupDatabase, RefusesWrites) {
    fixture::TempDir tmp;
    ASSERT_TRUE(fixture::WriteSqliteDatabase(tmp.Path("d.db"), kTable));
    SqlitePtr db = OpenBackupDatabase(tmp.Path("d.db"));
    ASSERT_TRUE(db);
    EXPECT_NE(sqlite3_exec(db.get(), "insert into t values (4)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(CountRows(db.get()), 3);
}

// A WAL-mode database copied without its -wal and -shm files, in a folder that may not be
// written to: it must open and read, and nothing may appear beside it.
TEST(BackupDatabase, WalDatabaseOnReadOnlyFolderLeavesNoSideFiles) {
    fixture::TempDir tmp;
    const std::string folder = tmp.Path("media");
    ASSERT_TRUE(fixture::MakeDirs(folder));
    const std::string path = folder + "/wal.db";
    ASSERT_TRUE(
        fixture::WriteSqliteDatabase(path, std::string("pragma journal_mode=wal;") + kTable));
    const std::string header = fixture::ReadFile(path).substr(18, 2);
    ASSERT_EQ(header, std::string("\x02\x02", 2)) << "fixture is not in WAL mode";
    const std::set<std::string> before = Names(folder);
    ASSERT_EQ(before.count("wal.db-wal") + before.count("wal.db-shm"), 0u);

    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    {
        SqlitePtr db = OpenBackupDatabase(path);
        ASSERT_TRUE(db);
        EXPECT_EQ(CountRows(db.get()), 3);
    }
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(Names(folder), before);
}
