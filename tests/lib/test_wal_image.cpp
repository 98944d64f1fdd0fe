// A database whose write-ahead log is a backup file of its own is read with the log's
// committed transactions, from memory: nothing is written beside either file, a frame that
// fails its checksum ends the log's history, and a log that is not one changes nothing.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "base/backup_database.h"
#include "base/quarn_handles.h"
#include "fixture/backup_builder.h"

namespace {

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The rows of table t, or -1 when the query cannot run.
int Rows(sqlite3* db) {
    sqlite3_stmt* raw = nullptr;
    if (db == nullptr ||
        sqlite3_prepare_v2(db, "select count(*) from t", -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return -1;
    }
    StatementPtr statement(raw);
    return sqlite3_step(raw) == SQLITE_ROW ? sqlite3_column_int(raw, 0) : -1;
}

class WalImageTest : public ::testing::Test {
  protected:
    // A database in WAL mode whose log holds two commits (3 rows, then 2 more) that were
    // never checkpointed, copied as the backup would hold it: database and log apart.
    void SetUp() override {
        ASSERT_EQ(mkdir(tmp_.Path("0a").c_str(), 0700), 0);
        const std::string live = tmp_.Path("live.db");
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(live.c_str(), &raw), SQLITE_OK);
        SqlitePtr writer(raw);
        ASSERT_EQ(sqlite3_exec(raw,
                               "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                               "CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('a'),('b'),('c');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        firstCommitEnd_ = Bytes(live + "-wal").size();
        ASSERT_EQ(sqlite3_exec(raw, "INSERT INTO t VALUES ('d'),('e');", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        Put(database_, Bytes(live));
        Put(log_, Bytes(live + "-wal"));
    }

    fixture::TempDir tmp_;
    const std::string database_ = tmp_.Path("0a/0a1b2c");
    const std::string log_ = tmp_.Path("0a/0a9f8e");
    size_t firstCommitEnd_ = 0;
};

TEST_F(WalImageTest, CommittedTransactionsOfTheLogAreRead) {
    EXPECT_EQ(Rows(OpenBackupDatabase(database_).get()), -1);  // the table is in the log
    EXPECT_EQ(Rows(OpenBackupDatabase(database_, log_).get()), 5);
    EXPECT_EQ(Rows(OpenBackupDatabase(database_, "").get()), -1);
    // Nothing beside the two files: no -shm, no -wal of the database's own name.
    std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(tmp_.Path("0a").c_str()), &closedir);
    ASSERT_TRUE(folder);
    int entries = 0;
    while (dirent* entry = readdir(folder.get())) entries += entry->d_name[0] != '.';
    EXPECT_EQ(entries, 2);
}

TEST_F(WalImageTest, AFrameThatFailsItsChecksumEndsTheHistory) {
    std::string log = Bytes(log_);
    ASSERT_GT(log.size(), firstCommitEnd_ + 100);
    log[firstCommitEnd_ + 60] ^= 0x55;  // inside the second commit's first page
    Put(log_, log);
    EXPECT_EQ(Rows(OpenBackupDatabase(database_, log_).get()), 3);
}

TEST_F(WalImageTest, ALogThatIsNotOneChangesNothing) {
    for (const std::string& bytes :
         {std::string(), std::string(4096, 'x'), Bytes(log_).substr(0, 40)}) {
        Put(log_, bytes);
        EXPECT_EQ(Rows(OpenBackupDatabase(database_, log_).get()), -1);
    }
    EXPECT_EQ(OpenBackupDatabase(tmp_.Path("missing.db"), log_), nullptr);
}

}  // namespace
