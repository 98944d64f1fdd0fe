// The recovery engine scored against the truth its fixtures write down: for every setting
// that changes where deleted data lies and for the device databases' own schemas, precision
// at least 0.99 and no live row reported in each, recall of the old rows whose bytes still
// lie in the files (over the settings: whole records at least 0.95, freed cells whose first
// bytes were overwritten at least 0.85). Run with --gtest_filter=RecoveryMatrix.* to see the
// figures; KELVANE_RECOVERY_SETTING=NAME scores one setting, KELVANE_RECOVERY_MISSED lists
// the rows missed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "fixture/address_book_fixture.h"
#include "fixture/backup_builder.h"
#include "fixture/calendar_fixture.h"
#include "fixture/call_history_fixture.h"
#include "fixture/deleted_rows_fixture.h"
#include "fixture/notes_fixture.h"
#include "fixture/safari_fixture.h"
#include "fixture/sms_fixture.h"
#include "recovery/recovery_engine.h"
#include "recovery_score.h"

namespace {

using fixture::RecoverySetting;
using Journal = RecoverySetting::Journal;
using Encoding = fixture::StoredRecord::Encoding;

const char kGenericSchema[] =
    "CREATE TABLE users(id INTEGER PRIMARY KEY, name TEXT NOT NULL, email TEXT, age INTEGER, "
    "score REAL, avatar BLOB);"
    "CREATE TABLE events(kind TEXT, at REAL, payload BLOB, count INTEGER);"
    "CREATE INDEX events_at ON events(at);"
    "CREATE TABLE pairs(a INTEGER, b INTEGER, note TEXT);";

// A table without rowid whose key is not its first column and an index of its own, beside a
// table with rowid whose ordinary index has records of the same length and types (number,
// text, text, rowid), which must never pass for the first table's rows.
const char kWithoutRowidSchema[] =
    "CREATE TABLE tags(label TEXT NOT NULL, owner INTEGER NOT NULL, note TEXT, weight REAL, "
    "PRIMARY KEY(owner, label)) WITHOUT ROWID;"
    "CREATE INDEX tags_weight ON tags(weight);"
    "CREATE TABLE pairs(a INTEGER, b INTEGER, note TEXT);"
    "CREATE INDEX pairs_look ON pairs(a, note, note || '.');";

std::vector<RecoverySetting> GenericSettings() {
    std::vector<RecoverySetting> settings;
    auto add = [&settings](const char* name, auto change) {
        RecoverySetting setting;
        setting.name = name;
        change(setting);
        settings.push_back(setting);
    };
    for (int size : {1024, 2048, 4096, 8192, 16384, 32768, 65536}) {
        add(("page size " + std::to_string(size)).c_str(),
            [size](RecoverySetting& s) { s.pageSize = size; });
    }
    add("auto_vacuum full", [](RecoverySetting& s) { s.autoVacuum = "FULL"; });
    add("auto_vacuum incremental", [](RecoverySetting& s) { s.autoVacuum = "INCREMENTAL"; });
    add("secure_delete on", [](RecoverySetting& s) { s.secureDelete = true; });
    add("journal persisted", [](RecoverySetting& s) { s.journal = Journal::Persist; });
    add("WAL checkpointed", [](RecoverySetting& s) { s.journal = Journal::WalCheckpointed; });
    add("WAL not checkpointed", [](RecoverySetting& s) { s.journal = Journal::WalOpen; });
    add("WAL restarted", [](RecoverySetting& s) { s.journal = Journal::WalRestarted; });
    add("UTF-16le", [](RecoverySetting& s) { s.encoding = Encoding::Utf16le; });
    add("UTF-16be", [](RecoverySetting& s) { s.encoding = Encoding::Utf16be; });
    add("overflow pages", [](RecoverySetting& s) { s.overflowTexts = true; });
    add("overflow pages, 1024", [](RecoverySetting& s) {
        s.overflowTexts = true;
        s.pageSize = 1024;
    });
    add("dropped table", [](RecoverySetting& s) { s.dropTable = true; });
    add("VACUUM after deleting", [](RecoverySetting& s) { s.vacuumAfter = true; });
    add("WAL, UTF-16le, 1024, auto_vacuum incremental", [](RecoverySetting& s) {
        s.journal = Journal::WalOpen;
        s.encoding = Encoding::Utf16le;
        s.pageSize = 1024;
        s.autoVacuum = "INCREMENTAL";
    });
    return settings;
}

struct DeviceSchema {
    const char* name;
    std::string sql;
};

std::vector<DeviceSchema> DeviceSchemas() {
    using fixture::DeletedRowsFixture;
    return {
        {"sms.db (chat, handle, message)",
         DeletedRowsFixture::SchemaOf(fixture::SmsFixture().Sql())},
        {"sms.db (madrid)", DeletedRowsFixture::SchemaOf(fixture::MadridSmsFixture().Sql())},
        {"sms.db (iOS 4 groups)",
         DeletedRowsFixture::SchemaOf(
             fixture::GroupSmsFixture(fixture::GroupSmsFixture::Generation::Ios4).Sql())},
        {"sms.db (iOS 5 groups)",
         DeletedRowsFixture::SchemaOf(
             fixture::GroupSmsFixture(fixture::GroupSmsFixture::Generation::Ios5).Sql())},
        {"call_history.db", DeletedRowsFixture::SchemaOf(fixture::CallHistoryFixture().Sql())},
        {"CallHistory.storedata",
         DeletedRowsFixture::SchemaOf(fixture::CallHistoryStoreFixture().Sql())},
        {"AddressBook.sqlitedb", DeletedRowsFixture::SchemaOf(fixture::AddressBookFixture().Sql())},
        {"NoteStore.sqlite",
         DeletedRowsFixture::SchemaOf(
             fixture::NoteStoreFixture(fixture::NoteStoreFixture::Generation::Ios15).Sql())},
        {"History.db", DeletedRowsFixture::SchemaOf(fixture::SafariHistoryDbFixture().Sql())},
        {"Calendar.sqlitedb", DeletedRowsFixture::SchemaOf(fixture::CalendarFixture().Sql())},
    };
}

// Old rows found and lying in the files, summed over the settings of one test.
struct Totals {
    size_t whole = 0, wholeFound = 0, damaged = 0, damagedFound = 0;

    void Add(const fixture::RecoveryScore& score) {
        whole += score.whole();
        wholeFound += size_t(score.wholeRecall() * double(score.whole()) + 0.5);
        damaged += score.damaged();
        damagedFound += size_t(score.damagedRecall() * double(score.damaged()) + 0.5);
    }
    // rebuilt: whether freed cells of these settings are rebuilt (not those of index b-trees)
    void Check(bool rebuilt = true) const {
        std::cout << "| all settings | " << wholeFound << "/" << whole << " | " << damagedFound
                  << "/" << damaged << " |" << std::endl;
        EXPECT_GE(double(wholeFound), 0.95 * double(whole));
        if (rebuilt) {
            EXPECT_GE(double(damagedFound), 0.85 * double(damaged));
        }
    }
};

void Score(const std::string& schema, const RecoverySetting& setting, const std::string& name,
           Totals* totals) {
    SCOPED_TRACE(name);
    fixture::TempDir tmp;
    // KELVANE_RECOVERY_KEEP=DIR keeps the database to look at by hand.
    const char* keep = std::getenv("KELVANE_RECOVERY_KEEP");
    const std::string path =
        keep != nullptr ? std::string(keep) + "/recover.db" : tmp.Path("recover.db");
    fixture::DeletedRowsFixture rows(schema);
    ASSERT_TRUE(rows.Write(path, setting));
    const std::string before = fixture::ReadFile(path);
    std::vector<RecoveredRecord> records;
    RecoveryEngine engine;
    ASSERT_TRUE(engine.Run(path, &records));
    const fixture::RecoveryScore score(rows, records);
    std::cout << score.Line(name) << std::endl;
    totals->Add(score);
    if (std::getenv("KELVANE_RECOVERY_MISSED") != nullptr) std::cout << score.Missed();
    EXPECT_GE(score.precision(), 0.99) << score.Wrong();
    EXPECT_EQ(score.liveReported(), 0u) << score.Wrong();
    EXPECT_EQ(fixture::ReadFile(path), before);  // read only
}

}  // namespace

TEST(RecoveryMatrix, EverySettingOfTheGenericSchema) {
    std::cout << "| setting | whole found | damaged found | undetermined | gone | reported | "
                 "precision | live |\n";
    const char* only = std::getenv("KELVANE_RECOVERY_SETTING");
    Totals totals;
    for (const RecoverySetting& setting : GenericSettings()) {
        if (only == nullptr || setting.name == only)
            Score(kGenericSchema, setting, setting.name, &totals);
    }
    totals.Check();
}

TEST(RecoveryMatrix, EveryDeviceSchema) {
    const char* only = std::getenv("KELVANE_RECOVERY_SETTING");
    Totals totals;
    for (const DeviceSchema& schema : DeviceSchemas()) {
        ASSERT_FALSE(schema.sql.empty()) << schema.name;
        RecoverySetting setting;
        const std::string name = schema.name;
        if (only == nullptr || name == only) Score(schema.sql, setting, name, &totals);
        setting.journal = Journal::WalOpen;
        setting.pageSize = 1024;
        if (only == nullptr || name + ", WAL, 1024" == only)
            Score(schema.sql, setting, name + ", WAL, 1024", &totals);
    }
    totals.Check();
}

TEST(RecoveryMatrix, TablesWithoutRowid) {
    const char* only = std::getenv("KELVANE_RECOVERY_SETTING");
    const std::string schema = kWithoutRowidSchema;
    Totals totals;
    for (RecoverySetting setting : GenericSettings()) {
        const std::string name = "without rowid, " + setting.name;
        if (only == nullptr || name == only) Score(schema, setting, name, &totals);
    }
    totals.Check(false);
}
