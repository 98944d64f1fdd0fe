// Call history extractor against call databases built by the tests: both database
// generations, names from the address book, direction and duration texts, bad files.
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <sqlite3.h>

#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/backup_database.h"
#include "base/date_text.h"
#include "base/quarn_handles.h"
#include "base/row_value.h"
#include "fixture/address_book_fixture.h"
#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "fixture/call_history_fixture.h"
#include "fixture/content_list_helpers.h"
#include "kinds/call_history.h"

namespace {

using fixture::CallHistoryFixture;
using fixture::CallHistoryStoreFixture;
using fixture::Date1970Text;
using fixture::Date2001Text;
using fixture::DictString;
using fixture::ManifestKind;
using fixture::OlderCall;
using fixture::StoreCall;

const char kCallDb[] = "Library/CallHistory/call_history.db";
const char kCallStore[] = "Library/CallHistoryDB/CallHistory.storedata";
const char kAddressBook[] = "Library/AddressBook/AddressBook.sqlitedb";
const char* const kKeys[] = {"name",     "address",      "date",         "type",
                             "duration", "country_code", "network_code", "location"};

// Each call as its eight texts in key order.
std::vector<std::vector<std::string>> Calls(plist_t list) {
    std::vector<std::vector<std::string>> calls;
    for (uint32_t i = 0; i < plist_array_get_size(list); ++i) {
        plist_t dict = plist_array_get_item(list, i);
        EXPECT_EQ(plist_dict_get_size(dict), 9u);
        std::vector<std::string> texts;
        for (const char* key : kKeys) texts.push_back(DictString(dict, key));
        calls.push_back(texts);
    }
    return calls;
}

fixture::AddressBookFixture Book() {
    fixture::AddressBookFixture book;
    book.AddPerson(1, "Ann", nullptr, "Lee");
    book.AddValue(1, "_$!<Mobile>!$_", "(555) 123-4567");
    return book;
}

// A backup whose device files are written from SQL scripts; null scripts are left out.
class CallBackup {
  public:
    CallBackup(ManifestKind kind, const std::string& callDbSql, const std::string& storeSql,
               const std::string& bookSql = Book().Sql())
        : backup_(kind) {
        Add(kCallDb, callDbSql);
        Add(kCallStore, storeSql);
        Add(kAddressBook, bookSql);
        EXPECT_TRUE(backup_.Analyze());
    }

    BackupDevice* device() { return backup_.device(); }
    PlistPtr List(iDeviceContentType type = CT_CALL_HISTORY) { return backup_.List(type); }
    std::string StoredPath(const char* relativePath) const {
        return backup_.StoredPath("HomeDomain", relativePath);
    }

  private:
    void Add(const char* relativePath, const std::string& sql) {
        if (!sql.empty()) {
            EXPECT_TRUE(backup_.AddDatabase("HomeDomain", relativePath, sql));
        }
    }

    fixture::DeviceBackup backup_;
};

CallHistoryStoreFixture SampleStore(bool withProviderColumns = true) {
    CallHistoryStoreFixture store(withProviderColumns);
    store.Add(StoreCall()
                  .Address("5551234567")
                  .Date(599529600.9)
                  .Originated(1)
                  .Duration(3725.6)
                  .Country("us")
                  .Provider("com.apple.Telephony")
                  .Location("Leeds, UK"));
    store.Add(StoreCall().Name("Bob").Address("5559999999").Date(599529700).Duration(90000));
    store.Add(StoreCall().Address("5550000000").Date(599529500).Originated(2));
    store.Add(StoreCall());  // every column NULL
    return store;
}

class CallHistoryTest : public ::testing::TestWithParam<ManifestKind> {};

TEST_P(CallHistoryTest, ReadsTheStoreNewestFirstWithNames) {
    CallBackup backup(GetParam(), "", SampleStore().Sql());
    PlistPtr list = backup.List();
    ASSERT_NE(list, nullptr);
    // Older backups read the store without the provider and location columns.
    bool newer = GetParam() == ManifestKind::Db;
    std::vector<std::vector<std::string>> expected = {
        {"Bob", "5559999999", Date2001Text(599529700), "Incoming", "25:00:00", "", "", ""},
        {"Ann Lee", "5551234567", Date2001Text(599529600), "Outgoing", "01:02:05", "us",
         newer ? "com.apple.Telephony" : "", newer ? "Leeds, UK" : ""},
        {"", "5550000000", Date2001Text(599529500), "Unknown", "00:00:00", "", "", ""},
        // Incoming (NULL reads as 0) and never answered.
        {"", "", Date2001Text(0), "Missed", "00:00:00", "", "", ""},
    };
    EXPECT_EQ(Calls(list.get()), expected);
}

TEST_P(CallHistoryTest, StoreWithoutProviderColumnsIsStillRead) {
    CallBackup backup(GetParam(), "", SampleStore(false).Sql());
    PlistPtr list = backup.List();
    ASSERT_NE(list, nullptr);
    std::vector<std::vector<std::string>> calls = Calls(list.get());
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1][0], "Ann Lee");
    EXPECT_EQ(calls[1][6], "");
    EXPECT_EQ(calls[1][7], "");
}

TEST_P(CallHistoryTest, TwoRequestsGiveEqualIndependentListsFromOneRead) {
    CallBackup backup(GetParam(), "", SampleStore().Sql());
    PlistPtr first = backup.List();
    ASSERT_EQ(remove(backup.StoredPath(kCallStore).c_str()), 0);
    fixture::ExpectEqualSeparateLists(std::move(first), backup.List(), 4);
}

TEST_P(CallHistoryTest, WithoutCallDatabaseTheListIsNull) {
    CallBackup backup(GetParam(), "", "");
    EXPECT_EQ(backup.List(), nullptr);
    EXPECT_EQ(backup.List(), nullptr);
}

// A call database that cannot be read lists nothing and leaves the other kinds alone.
TEST_P(CallHistoryTest, BadStoresListNothing) {
    CallHistoryStoreFixture noTable = SampleStore();
    noTable.AddSql("DROP TABLE ZCALLRECORD;");
    CallHistoryStoreFixture foreign;
    foreign.AddSql("DROP TABLE ZCALLRECORD; CREATE TABLE ZCALLRECORD (x);");
    for (const std::string& sql : {noTable.Sql(), foreign.Sql()}) {
        CallBackup backup(GetParam(), "", sql);
        EXPECT_EQ(backup.List(), nullptr);
        PlistPtr contacts = backup.List(CT_CONTACT);
        EXPECT_EQ(plist_array_get_size(contacts.get()), 1u);
    }
}

TEST_P(CallHistoryTest, CorruptFilesListNothing) {
    for (const std::string& bytes :
         {std::string(), std::string("SQLite format 3") + std::string(5000, '\x11')}) {
        fixture::DeviceBackup backup(GetParam());
        backup.builder().AddFile("HomeDomain", kCallStore, bytes);
        backup.builder().AddFile("HomeDomain", kCallDb, bytes);
        ASSERT_TRUE(backup.Analyze());
        EXPECT_EQ(backup.device()->callHistory->FindContent(backup.device(), 0), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(BothManifests, CallHistoryTest, fixture::BothManifestKinds(),
                         fixture::ManifestKindName);

// Dates and durations are read as numbers, not through the text SQLite writes for them;
// each value of every storage class must still give what that text gave, near the
// rounding of a fraction, in exponent form, below one and beyond the 32 bits of a
// duration.
TEST(CallHistoryNumbers, DatesAndDurationsReadAsTheirStoredTextReads) {
    const char* const values[] = {"599529600",
                                  "599529600.9",
                                  "599529600.4999999",
                                  "599529600.99999",
                                  "599529600.9999999",
                                  "-3.5",
                                  "-599529600.99",
                                  "0.5",
                                  "0.00001",
                                  "0.99999999",
                                  "-0.0",
                                  "1e15",
                                  "123456789012.75",
                                  "9999999999.5",
                                  "1e300",
                                  "4294967296.5",
                                  "'599529600'",
                                  "'12abc'",
                                  "' 77'",
                                  "x'3535'",
                                  "NULL"};
    CallHistoryStoreFixture store;
    for (size_t i = 0; i < std::size(values); ++i) {
        std::string address = "n" + std::to_string(i);
        store.Add(StoreCall().Address(address.c_str()).Date(1));
        store.AddSql(std::string("UPDATE ZCALLRECORD SET ZDATE = ") + values[i] +
                     ", ZDURATION = " + values[i] + " WHERE ZADDRESS = '" + address + "';");
    }
    CallBackup backup(ManifestKind::Db, "", store.Sql());
    std::map<std::string, std::pair<std::string, std::string>> listed;
    PlistPtr list = backup.List();
    for (const std::vector<std::string>& call : Calls(list.get())) {
        listed[call[1]] = {call[2], call[4]};
    }
    // The reference: the texts as sqlite3_exec hands them over.
    std::map<std::string, std::pair<std::string, std::string>> expected;
    SqlitePtr db = OpenBackupDatabase(backup.StoredPath(kCallStore));
    auto read = [](void* context, int, char** texts, char**) {
        (*static_cast<decltype(expected)*>(context))[texts[0]] = {
            Kind::TakeText(Convert2001GMTtoDate(GetZeroLongIsNull(texts[1]))),
            Kind::TakeText(
                ConvertSecondsToTime(static_cast<unsigned>(GetZeroIntIsNull(texts[2]))))};
        return 0;
    };
    ASSERT_EQ(sqlite3_exec(db.get(), "select zaddress,zdate,zduration from zcallrecord", read,
                           &expected, nullptr),
              SQLITE_OK);
    ASSERT_EQ(expected.size(), std::size(values));
    EXPECT_EQ(listed, expected);
}

CallHistoryFixture SampleCallDb() {
    CallHistoryFixture calls;
    OlderCall incoming;
    incoming.address = "5551234567";
    incoming.date = 1300000000;
    incoming.flags = 4;
    incoming.duration = 61;
    incoming.countryCode = "310";
    incoming.networkCode = "410";
    calls.Add(incoming);
    OlderCall outgoing;
    outgoing.name = "Carol";
    outgoing.address = "5557777777";
    outgoing.date = 1200000000;
    outgoing.flags = 5;
    calls.Add(outgoing);
    OlderCall odd;
    odd.flags = 8;
    calls.Add(odd);
    // Last in the table, newest by date.
    OlderCall missed;
    missed.address = "5556666666";
    missed.date = 1400000000;
    missed.flags = 4;
    calls.Add(missed);
    return calls;
}

// Older backups list call_history.db newest first, whatever its table order, then the
// store newest first; an incoming call of no seconds there reads as missed too.
TEST(CallHistoryOlderBackup, ListsOlderDatabaseThenStore) {
    CallBackup backup(ManifestKind::Mbdb, SampleCallDb().Sql(), SampleStore().Sql());
    PlistPtr list = backup.List();
    std::vector<std::vector<std::string>> calls = Calls(list.get());
    ASSERT_EQ(calls.size(), 8u);
    std::vector<std::vector<std::string>> older = {
        {"", "5556666666", Date1970Text(1400000000), "Missed", "00:00:00", "", "", ""},
        {"Ann Lee", "5551234567", Date1970Text(1300000000), "Incoming", "00:01:01", "310", "410",
         ""},
        {"Carol", "5557777777", Date1970Text(1200000000), "Outgoing", "00:00:00", "", "", ""},
        {"", "", Date1970Text(0), "Unknown", "00:00:00", "", "", ""},
    };
    EXPECT_EQ(std::vector<std::vector<std::string>>(calls.begin(), calls.begin() + 4), older);
    EXPECT_EQ(calls[4][0], "Bob");
    EXPECT_EQ(calls[5][0], "Ann Lee");
}

// Newer backups never read call_history.db, even when the manifest names one.
TEST(CallHistoryNewerBackup, IgnoresOlderDatabase) {
    CallBackup backup(ManifestKind::Db, SampleCallDb().Sql(), "");
    EXPECT_EQ(backup.List(), nullptr);
}

}  // namespace
