// The manifest interface both readers answer through (which reader a manifest kind gets,
// which device databases each reader collects under which key, readable paths) and the
// guard that keeps exceptions from crossing the C boundary.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/boundary_guard.h"
#include "base/quarn_handles.h"
#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "fixture/content_list_helpers.h"
#include "kinds/kind.h"
#include "manifest/backup_manifest.h"
#include "manifest/manifest_db.h"
#include "manifest/mbdb.h"
#include "service/backup_analysis.h"

namespace {

using fixture::BackupBuilder;
using fixture::ManifestKind;

TEST(BackupManifest, EachManifestKindGetsItsReader) {
    EXPECT_NE(dynamic_cast<Mbdb*>(BackupManifest::Create(ManifestType::Mbdb).get()), nullptr);
    EXPECT_NE(dynamic_cast<ManifestDb*>(BackupManifest::Create(ManifestType::Db).get()), nullptr);
    EXPECT_NE(dynamic_cast<Mbdb*>(BackupManifest::Create(int32_t{0}).get()), nullptr);
    EXPECT_NE(dynamic_cast<ManifestDb*>(BackupManifest::Create(int32_t{1}).get()), nullptr);
    for (int32_t other : {-1, 2, 7}) EXPECT_EQ(BackupManifest::Create(other), nullptr) << other;
}

TEST(BackupManifest, UnknownManifestKindIsNotAnalysed) {
    fixture::TempDir tmp;
    fixture::DevicePtr device = fixture::ListedDevice(tmp.path() + "/", ManifestKind::Db);
    device->manifestKind = 7;
    EXPECT_EQ(AnalyzeBackup(device.get()), 0);
    EXPECT_EQ(device->manifest, nullptr);
    EXPECT_EQ(Kind::ManifestOf(device.get()), nullptr);
    EXPECT_TRUE(Kind::DatabasePaths(device.get(), DatabaseKey::Sms).empty());
}

// Every device database path in one backup: each reader files it under its own key, and
// the keys its backups cannot hold stay empty.
class BackupManifestKeys : public ::testing::TestWithParam<ManifestKind> {};

TEST_P(BackupManifestKeys, EachReaderCollectsItsDatabases) {
    const std::map<std::string, std::string> paths = {
        {"Calendar", "Library/Calendar/Calendar.sqlitedb"},
        {"CallHistory", "Library/CallHistory/call_history.db"},
        {"CallStore", "Library/CallHistoryDB/CallHistory.storedata"},
        {"Contact", "Library/AddressBook/AddressBook.sqlitedb"},
        {"Note", "Library/Notes/notes.sqlite"},
        {"NoteStore", "NoteStore.sqlite"},
        {"Photo", "Media/PhotoData/Photos.sqlite"},
        {"Recording", "Media/Recordings/Recordings.db"},
        {"HistoryPlist", "Library/Safari/History.plist"},
        {"HistoryDb", "Library/Safari/History.db"},
        {"Bookmark", "Library/Safari/Bookmarks.db"},
        {"Sms", "Library/SMS/sms.db"},
        {"CloudRecording", "Media/Recordings/CloudRecordings.db"},
        {"CloudRecordingGroup", "Recordings/CloudRecordings.db"},
        {"ReminderStore", "Library/Reminders/Container_v1/Stores/Data-1A2B.sqlite"},
    };
    const bool mbdb = GetParam() == ManifestKind::Mbdb;
    const std::vector<std::pair<DatabaseKey, std::string>> expected = {
        {DatabaseKey::Calendar, "Calendar"},
        {DatabaseKey::CallHistory, mbdb ? "CallHistory" : ""},
        {DatabaseKey::CallHistoryStore, mbdb ? "" : "CallStore"},
        {DatabaseKey::CallHistoryStoreOlder, mbdb ? "CallStore" : ""},
        {DatabaseKey::Contact, "Contact"},
        {DatabaseKey::Note, "Note"},
        {DatabaseKey::NoteStore, "NoteStore"},
        {DatabaseKey::Photo, "Photo"},
        {DatabaseKey::Recording, "Recording"},
        {DatabaseKey::SafariHistoryPlist, "HistoryPlist"},
        {DatabaseKey::SafariHistoryDb, mbdb ? "" : "HistoryDb"},
        {DatabaseKey::SafariBookmark, "Bookmark"},
        {DatabaseKey::Sms, "Sms"},
        {DatabaseKey::CloudRecording, "CloudRecording"},
        {DatabaseKey::CloudRecordingGroup, "CloudRecordingGroup"},
        {DatabaseKey::ReminderStore, "ReminderStore"},
    };
    ASSERT_EQ(expected.size(), static_cast<size_t>(DatabaseKey::Count));

    fixture::TempDir tmp;
    BackupBuilder backup(tmp.Path("backup"), GetParam());
    for (const auto& [name, path] : paths) backup.AddFile("HomeDomain", path, name);
    backup.AddFile("HomeDomain", "Library/SMS/sms.db.bak", "not a key");
    for (const char* other : {"Data-1A2B.sqlite-wal", "Data-.sqlite", "Other.sqlite",
                              "Data-1A2B.sqlite/inside", "Data-1A2B.db"}) {
        backup.AddFile("HomeDomain", std::string("Library/Reminders/Container_v1/Stores/") + other,
                       "not a store");
    }
    ASSERT_TRUE(backup.Write());
    fixture::DevicePtr device = fixture::AnalyzedDevice(backup);
    const BackupManifest* manifest = Kind::ManifestOf(device.get());
    ASSERT_NE(manifest, nullptr);

    for (const auto& [key, name] : expected) {
        std::vector<std::string> contents;
        for (const DatabasePath& database : Kind::DatabasePaths(device.get(), key)) {
            contents.push_back(fixture::ReadFile(database.path));
        }
        std::vector<std::string> want;
        if (!name.empty()) want.push_back(name);
        EXPECT_EQ(contents, want) << "key " << static_cast<int>(key);
        ASSERT_EQ(manifest->FileIDs(key).size(), want.size());
        if (!want.empty()) {
            EXPECT_EQ(manifest->BackupFilePath(manifest->FileIDs(key)[0]),
                      Kind::DatabasePaths(device.get(), key)[0].path);
        }
    }
}

// A database comes with the "-wal" record of its own domain and path; its "-shm", a log of
// another domain and a log whose file the backup lacks are not its log.
TEST_P(BackupManifestKeys, EachDatabaseComesWithItsLog) {
    fixture::TempDir tmp;
    BackupBuilder backup(tmp.Path("backup"), GetParam());
    backup.AddFile("HomeDomain", "Library/SMS/sms.db", "messages");
    backup.AddFile("HomeDomain", "Library/SMS/sms.db-wal", "messages log");
    backup.AddFile("HomeDomain", "Library/SMS/sms.db-shm", "messages index");
    backup.AddFile("HomeDomain", "Library/AddressBook/AddressBook.sqlitedb", "contacts");
    backup.AddFile("OtherDomain", "Library/AddressBook/AddressBook.sqlitedb-wal", "foreign log");
    backup.AddFile("HomeDomain", "Library/Calendar/Calendar.sqlitedb", "calendar");
    backup.AddFile("HomeDomain", "Library/Calendar/Calendar.sqlitedb-wal", "absent log");
    const char kStores[] = "Library/Reminders/Container_v1/Stores/";
    backup.AddFile("HomeDomain", std::string(kStores) + "Data-1.sqlite", "store 1");
    backup.AddFile("HomeDomain", std::string(kStores) + "Data-2.sqlite", "store 2");
    backup.AddFile("HomeDomain", std::string(kStores) + "Data-2.sqlite-wal", "store 2 log");
    ASSERT_TRUE(backup.Write());
    ASSERT_EQ(
        std::remove(
            backup.StoredPath("HomeDomain", "Library/Calendar/Calendar.sqlitedb-wal").c_str()),
        0);
    fixture::DevicePtr device = fixture::AnalyzedDevice(backup);

    const auto contents = [&](DatabaseKey key) {
        std::vector<std::string> read;
        for (const DatabasePath& database : Kind::DatabasePaths(device.get(), key)) {
            read.push_back(fixture::ReadFile(database.path) + " | " +
                           (database.walPath.empty() ? "-" : fixture::ReadFile(database.walPath)));
        }
        std::sort(read.begin(), read.end());
        return read;
    };
    EXPECT_EQ(contents(DatabaseKey::Sms), std::vector<std::string>{"messages | messages log"});
    EXPECT_EQ(contents(DatabaseKey::Contact), std::vector<std::string>{"contacts | -"});
    EXPECT_EQ(contents(DatabaseKey::Calendar), std::vector<std::string>{"calendar | -"});
    EXPECT_EQ(contents(DatabaseKey::ReminderStore),
              (std::vector<std::string>{"store 1 | -", "store 2 | store 2 log"}));
}

INSTANTIATE_TEST_SUITE_P(BothManifests, BackupManifestKeys, fixture::BothManifestKinds(),
                         fixture::ManifestKindName);

TEST(BoundaryGuard, GivesTheResultOrTheFailureValue) {
    EXPECT_EQ(BoundaryGuard::Run("ok", -1, [] { return 5; }), 5);
    EXPECT_EQ(BoundaryGuard::Run("std", -1, []() -> int { throw std::runtime_error("x"); }), -1);
    EXPECT_EQ(BoundaryGuard::Run<const char*>("other", nullptr, []() -> const char* { throw 42; }),
              nullptr);
    bool ran = false;
    BoundaryGuard::Run("void", [&ran] {
        ran = true;
        throw std::bad_alloc();
    });
    EXPECT_TRUE(ran);
}

// A callback that throws stops the query at its row: the rows before it keep their effect
// and the query counts as failed, as when a callback returns non-zero.
TEST(BoundaryGuard, ThrowingRowCallbackStopsTheQuery) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    SqlitePtr db(raw);
    ASSERT_EQ(sqlite3_exec(db.get(), "create table t(v); insert into t values (1),(2),(3);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    std::vector<std::string> seen;
    auto throwsOnSecond = [](void* context, int, char** texts, char**) -> int {
        auto& rows = *static_cast<std::vector<std::string>*>(context);
        if (rows.size() == 1) throw std::runtime_error("damaged row");
        rows.emplace_back(texts[0]);
        return 0;
    };
    EXPECT_FALSE(Kind::RunQuery(db.get(), "select v from t", throwsOnSecond, &seen));
    EXPECT_EQ(seen, std::vector<std::string>{"1"});

    seen.clear();
    auto keeps = [](void* context, int, char** texts, char**) -> int {
        static_cast<std::vector<std::string>*>(context)->emplace_back(texts[0]);
        return 0;
    };
    EXPECT_TRUE(Kind::RunQuery(db.get(), "select v from t", keeps, &seen));
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3"}));
}

}  // namespace
