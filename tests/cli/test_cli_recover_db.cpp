// kelvane-cli recover-db run as a user would: JSON with the engine's records, CSV rows with
// table, rowid, source, page and the values, --table, --output, and the exit statuses for
// a file that is no database and for a format the command lacks.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_run.h"
#include "fixture/backup_builder.h"
#include "fixture/deleted_rows_fixture.h"
#include "strict_csv_reader.h"

namespace {

class CliRecoverDb : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = work_.Path("sms.db");
        fixture::DeletedRowsFixture rows(
            "CREATE TABLE message(ROWID INTEGER PRIMARY KEY, text TEXT, date INTEGER, body BLOB);"
            "CREATE TABLE handle(ROWID INTEGER PRIMARY KEY, id TEXT, service TEXT);");
        fixture::RecoverySetting setting;
        setting.journal = fixture::RecoverySetting::Journal::WalOpen;
        ASSERT_TRUE(rows.Write(path_, setting));
        deleted_ = rows.oldRows().size();
    }

    fixture::TempDir work_;
    CliRun run_{work_.Path("home"), work_.path()};
    std::string path_;
    size_t deleted_ = 0;
};

}  // namespace

TEST_F(CliRecoverDb, JsonHasOneObjectPerRecordWithTheEnginesFields) {
    ASSERT_TRUE(run_({"recover-db", path_}));
    ASSERT_EQ(run_.status, 0) << run_.err;
    const nlohmann::json records = nlohmann::json::parse(run_.out);
    ASSERT_TRUE(records.is_array());
    EXPECT_GE(records.size(), deleted_ * 9 / 10);
    bool blob = false;
    for (const nlohmann::json& record : records) {
        ASSERT_TRUE(record.at("table").is_string());
        ASSERT_TRUE(record.at("rowid").is_number_integer() || record.at("rowid").is_null());
        ASSERT_TRUE(record.at("values").is_array());
        EXPECT_EQ(record.at("source"), "wal");
        ASSERT_TRUE(record.at("page").is_number_unsigned());
        for (const nlohmann::json& value : record.at("values")) {
            if (value.is_object()) blob = blob || value.at("blob").is_string();
        }
        if (record.at("table") == "message" && record.at("rowid").is_number_integer()) {
            EXPECT_EQ(record.at("values")[0], record.at("rowid"));  // the rowid alias
        }
    }
    EXPECT_TRUE(blob);
}

TEST_F(CliRecoverDb, CsvRowsAndOneTableIntoAFile) {
    const std::string output = work_.Path("handles.csv");
    ASSERT_TRUE(run_({"recover-db", path_, "--format", "csv", "--table", "handle", "-o", output}));
    ASSERT_EQ(run_.status, 0) << run_.err;
    EXPECT_TRUE(run_.out.empty());
    std::vector<StrictCsvReader::Row> rows;
    std::string error;
    ASSERT_TRUE(StrictCsvReader::Read(fixture::ReadFile(output), &rows, &error)) << error;
    ASSERT_FALSE(rows.empty());
    for (const StrictCsvReader::Row& row : rows) {
        ASSERT_EQ(row.size(), 4u + 3u);
        EXPECT_EQ(row[0], "handle");
        EXPECT_EQ(row[2], "wal");
        EXPECT_EQ(row[4], row[1]);  // the rowid alias column holds the rowid
    }
}

TEST_F(CliRecoverDb, NoDatabaseAndUnknownFormatAreRefused) {
    ASSERT_TRUE(fixture::WriteFile(work_.Path("notes.txt"), "not a database"));
    ASSERT_TRUE(run_({"recover-db", work_.Path("notes.txt")}));
    EXPECT_EQ(run_.status, 2);
    EXPECT_NE(run_.err.find("not a readable SQLite database"), std::string::npos);
    ASSERT_TRUE(run_({"recover-db", path_, "--format", "vcf"}));
    EXPECT_EQ(run_.status, 1);
    ASSERT_TRUE(run_({"recover-db", "--help"}));
    EXPECT_EQ(run_.status, 0);
    EXPECT_NE(run_.out.find("Example: kelvane-cli recover-db"), std::string::npos);
}
