// The engine's records of a database laid out as in-memory tables of the live shape: rowids
// and every value type kept, records of older page images apart from those of free space,
// and nothing that contradicts the live tables.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/backup_database.h"
#include "base/quarn_handles.h"
#include "fixture/backup_builder.h"
#include "kinds/recovered_database.h"

namespace {

plist_t Record(const char* table, int64_t rowid, const char* source,
               std::vector<std::pair<const char*, plist_t>> values) {
    plist_t record = plist_new_dict();
    plist_dict_set_item(record, "table", plist_new_string(table));
    if (rowid >= 0) plist_dict_set_item(record, "rowid", plist_new_uint(rowid));
    plist_t valueList = plist_new_array();
    plist_t typeList = plist_new_array();
    for (auto& value : values) {
        plist_array_append_item(typeList, plist_new_string(value.first));
        plist_array_append_item(valueList, value.second);
    }
    plist_dict_set_item(record, "values", valueList);
    plist_dict_set_item(record, "types", typeList);
    plist_dict_set_item(record, "source", plist_new_string(source));
    plist_dict_set_item(record, "page", plist_new_uint(2));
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
    PlistPtr records(plist_new_array());
    plist_t list = records.get();
    const char* table = "WE\"IRD";  // names compare as SQLite compares them
    plist_array_append_item(list, Record(table, 2, "freeblock",
                                         {{"null", plist_new_string("")},
                                          {"text", plist_new_string("Anna")},
                                          {"real", plist_new_real(3.5)},
                                          {"blob", plist_new_data("\x01\x02", 2)},
                                          {"integer", plist_new_uint(UINT64_MAX)}}));
    // The older version of a row that lives on.
    plist_array_append_item(list, Record(table, 1, "unallocated",
                                         {{"null", plist_new_string("")},
                                          {"text", plist_new_string("old")},
                                          {"null", plist_new_string("")},
                                          {"null", plist_new_string("")},
                                          {"null", plist_new_string("")}}));
    plist_array_append_item(list, Record(table, 3, "free-page", {{"text", plist_new_string("x")}}));
    plist_array_append_item(list, Record(table, 4, "wal",
                                         {{"integer", plist_new_uint(4)},
                                          {"text", plist_new_string("from the log")},
                                          {"null", plist_new_string("")},
                                          {"null", plist_new_string("")},
                                          {"null", plist_new_string("")}}));
    plist_array_append_item(list,
                            Record("label", 5, "freeblock", {{"text", plist_new_string("x")}}));

    SqlitePtr freeSpace = RecoveredDatabase::Build(
        live.get(), list, RecoveredDatabase::Origin::FreeSpace, {"we\"ird", "absent"}, {"label"});
    ASSERT_TRUE(freeSpace);
    EXPECT_EQ(Rows(freeSpace.get(), "select rowid, id, name, n, hex(b), k from \"we\"\"ird\""),
              std::vector<std::string>{"2|2|Anna|3.5|0102|-1"});
    EXPECT_EQ(Rows(freeSpace.get(), "select v from label order by rowid"),
              (std::vector<std::string>{"home", "work"}));
    EXPECT_EQ(RecoveredDatabase::Count(freeSpace.get(), "absent"), 0);

    SqlitePtr wal =
        RecoveredDatabase::Build(live.get(), list, RecoveredDatabase::Origin::Wal, {"we\"ird"});
    EXPECT_EQ(Rows(wal.get(), "select id, name from \"we\"\"ird\""),
              std::vector<std::string>{"4|from the log"});
    EXPECT_STREQ(RecoveredDatabase::OriginName(RecoveredDatabase::Origin::Wal), "wal");

    // No records at all still gives the tables, empty.
    SqlitePtr none = RecoveredDatabase::Build(live.get(), nullptr,
                                              RecoveredDatabase::Origin::FreeSpace, {"we\"ird"});
    EXPECT_EQ(Rows(none.get(), "select count(*) from \"we\"\"ird\""),
              std::vector<std::string>{"0"});
}

}  // namespace
