// The engine's records of a database laid out as in-memory tables of the live shape: rowids
// and every value type kept, records of older page images apart from those of free space,
// and nothing that contradicts the live tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/backup_database.h"
#include "base/quarn_handles.h"
#include "fixture/backup_builder.h"
#include "kinds/recovered_database.h"

namespace {

RecordValue Null() {
    return RecordValue{};
}
RecordValue Integer(int64_t number) {
    RecordValue value;
    value.kind = RecordValue::Kind::Integer;
    value.integer = number;
    return value;
}
RecordValue Real(double number) {
    RecordValue value;
    value.kind = RecordValue::Kind::Real;
    value.real = number;
    return value;
}
RecordValue Bytes(RecordValue::Kind kind, std::string bytes) {
    RecordValue value;
    value.kind = kind;
    value.bytes = std::move(bytes);
    return value;
}
RecordValue Text(const char* text) {
    return Bytes(RecordValue::Kind::Text, text);
}

RecoveredRecord Record(const char* table, int64_t rowid, const char* source,
                       std::vector<RecordValue> values) {
    RecoveredRecord record;
    record.table = table;
    record.hasRowid = rowid >= 0;
    record.rowid = rowid;
    record.values = std::move(values);
    record.source = source;
    record.page = 2;
    return record;
}

std::vector<std::string> Rows(sqlite3* db, const char* sql) {
    std::vector<std::string> rows;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return {"no query"};
    StatementPtr statement(raw);
    while (sqlite3_step(raw) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < sqlite3_column_count(raw); ++c) {
            const unsigned char* text = sqlite3_column_text(raw, c);
            row += (c ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "~");
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(RecoveredDatabase, HoldsTheRecordsOfOneOriginInTheLiveShape) {
    fixture::TempDir tmp;
    const std::string path = tmp.Path("live.db");
    ASSERT_TRUE(fixture::WriteSqliteDatabase(
        path,
        "CREATE TABLE \"we\"\"ird\" (id INTEGER PRIMARY KEY, name TEXT, n REAL, b BLOB, k INT);"
        "CREATE TABLE label (v TEXT); INSERT INTO label VALUES ('home'), ('work');"
        "INSERT INTO \"we\"\"ird\" VALUES (1, 'live', 1.5, NULL, 0);"));
    SqlitePtr live = OpenBackupDatabase(path);
    ASSERT_TRUE(live);
    const char* table = "WE\"IRD";  // names compare as SQLite compares them
    const std::vector<RecoveredRecord> records = {
        Record(table, 2, "freeblock",
               {Null(), Text("Anna"), Real(3.5), Bytes(RecordValue::Kind::Blob, "\x01\x02"),
                Integer(-1)}),
        // The older version of a row that lives on.
        Record(table, 1, "unallocated", {Null(), Text("old"), Null(), Null(), Null()}),
        Record(table, 3, "free-page", {Text("x")}),
        Record(table, 4, "wal", {Integer(4), Text("from the log"), Null(), Null(), Null()}),
        Record("label", 5, "freeblock", {Text("x")}),
    };

    SqlitePtr freeSpace =
        RecoveredDatabase::Build(live.get(), records, RecoveredDatabase::Origin::FreeSpace,
                                 {"we\"ird", "absent"}, {"label"});
    ASSERT_TRUE(freeSpace);
    EXPECT_EQ(Rows(freeSpace.get(), "select rowid, id, name, n, hex(b), k from \"we\"\"ird\""),
              std::vector<std::string>{"2|2|Anna|3.5|0102|-1"});
    EXPECT_EQ(Rows(freeSpace.get(), "select v from label order by rowid"),
              (std::vector<std::string>{"home", "work"}));
    EXPECT_EQ(RecoveredDatabase::Count(freeSpace.get(), "absent"), 0);

    SqlitePtr wal =
        RecoveredDatabase::Build(live.get(), records, RecoveredDatabase::Origin::Wal, {"we\"ird"});
    EXPECT_EQ(Rows(wal.get(), "select id, name from \"we\"\"ird\""),
              std::vector<std::string>{"4|from the log"});
    EXPECT_STREQ(RecoveredDatabase::OriginName(RecoveredDatabase::Origin::Wal), "wal");

    // No records at all still gives the tables, empty.
    SqlitePtr none =
        RecoveredDatabase::Build(live.get(), {}, RecoveredDatabase::Origin::FreeSpace, {"we\"ird"});
    EXPECT_EQ(Rows(none.get(), "select count(*) from \"we\"\"ird\""),
              std::vector<std::string>{"0"});
}

}  // namespace
