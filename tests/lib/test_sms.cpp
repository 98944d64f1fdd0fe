// Messages extractor against sms.db files built by the tests in both schemas:
// conversations, their parties and names, message order, sides and dates, bad files.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/quarn_handles.h"
#include "fixture/address_book_fixture.h"
#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "fixture/content_list_helpers.h"
#include "fixture/sms_fixture.h"
#include "kinds/contact.h"
#include "kinds/sms.h"

namespace {

using fixture::Date2001Text;
using fixture::DictString;
using fixture::MadridSmsFixture;
using fixture::ManifestKind;
using fixture::SmsFixture;

const char kSmsDb[] = "Library/SMS/sms.db";
const char kAddressBook[] = "Library/AddressBook/AddressBook.sqlitedb";

struct Conversation {
    std::string id, phone, another;
    std::vector<std::string> messages;  // "type|service|country|text|date"
    bool operator==(const Conversation& o) const {
        return id == o.id && phone == o.phone && another == o.another && messages == o.messages;
    }
};

std::ostream& operator<<(std::ostream& out, const Conversation& c) {
    out << c.id << "/" << c.phone << "/" << c.another << " [";
    for (const std::string& m : c.messages) out << m << "; ";
    return out << "]";
}

std::vector<Conversation> Conversations(plist_t list) {
    std::vector<Conversation> result;
    for (uint32_t i = 0; i < plist_array_get_size(list); ++i) {
        plist_t chat = plist_array_get_item(list, i);
        Conversation c{
            DictString(chat, "id"), DictString(chat, "phone"), DictString(chat, "another"), {}};
        plist_t messages = plist_dict_get_item(chat, "message");
        for (uint32_t m = 0; messages != nullptr && m < plist_array_get_size(messages); ++m) {
            plist_t message = plist_array_get_item(messages, m);
            EXPECT_EQ(plist_dict_get_size(message), 6u);
            uint64_t type = 99;
            plist_get_uint_val(plist_dict_get_item(message, "type"), &type);
            c.messages.push_back(std::to_string(type) + "|" + DictString(message, "service") + "|" +
                                 DictString(message, "country") + "|" +
                                 DictString(message, "text") + "|" + DictString(message, "date"));
        }
        result.push_back(c);
    }
    return result;
}

fixture::AddressBookFixture Book() {
    fixture::AddressBookFixture book;
    book.AddPerson(1, "Ann", nullptr, "Lee");
    book.AddValue(1, "_$!<Mobile>!$_", "+1 555-123-4567");
    book.AddPerson(2, "Bob", nullptr, nullptr);
    book.AddValue(2, "_$!<Mobile>!$_", "555-765-4321");
    return book;
}

// A backup with the given message databases (one per domain, in order) and an address book.
class SmsBackup {
  public:
    SmsBackup(ManifestKind kind, const std::vector<std::string>& smsScripts) : backup_(kind) {
        const char* domains[] = {"HomeDomain", "AppDomain-com.example.other"};
        for (size_t i = 0; i < smsScripts.size(); ++i) {
            EXPECT_TRUE(backup_.AddDatabase(domains[i], kSmsDb, smsScripts[i]));
        }
        EXPECT_TRUE(backup_.AddDatabase("HomeDomain", kAddressBook, Book().Sql()));
        EXPECT_TRUE(backup_.Analyze());
    }

    BackupDevice* device() { return backup_.device(); }
    PlistPtr List(iDeviceContentType type = CT_SMS) { return backup_.List(type); }
    std::string StoredPath(const char* relativePath) const {
        return backup_.StoredPath("HomeDomain", relativePath);
    }

  private:
    fixture::DeviceBackup backup_;
};

class SmsTest : public ::testing::TestWithParam<ManifestKind> {};

TEST_P(SmsTest, ListsConversationsWithNamesInDateOrder) {
    SmsBackup backup(GetParam(), {SmsFixture::Sample().Sql()});
    PlistPtr list = backup.List();
    ASSERT_NE(list, nullptr);
    std::vector<Conversation> expected = {
        {"+1 555-123-4567",
         "+15551234567",
         "Ann Lee",
         {"0|SMS|us|Hello|" + Date2001Text(599529600),
          "1|iMessage|gb|See you|" + Date2001Text(599529700),
          "0|SMS|us|Late|" + Date2001Text(599529800)}},
        {"friend@example.com",
         "friend@example.com",
         "",
         {"0|||"
          "|" +
          Date2001Text(599529650)}},
    };
    EXPECT_EQ(Conversations(list.get()), expected);
}

// Newer devices store nanoseconds; both forms of one instant give one text, and values
// beyond 32 bits are read whole.
TEST_P(SmsTest, NanosecondDatesReadAsSeconds) {
    SmsFixture sms;
    int64_t seconds = sms.AddChat("5551111111");
    int64_t nanos = sms.AddChat("5552222222");
    int64_t wide = sms.AddChat("5553333333");
    sms.AddMessage(seconds, "s", 599529600, 0);
    sms.AddMessage(nanos, "ns", 599529600000000000LL, 0);
    sms.AddMessage(nanos, "ns fraction", 599529600999999999LL, 0);
    sms.AddMessage(wide, "wide", 5000000000LL, 0);
    SmsBackup backup(GetParam(), {sms.Sql()});
    std::vector<Conversation> chats = Conversations(backup.List().get());
    ASSERT_EQ(chats.size(), 3u);
    std::string expected = Date2001Text(599529600);
    EXPECT_EQ(chats[0].messages, std::vector<std::string>{"0|SMS|us|s|" + expected});
    EXPECT_EQ(chats[1].messages, (std::vector<std::string>{"0|SMS|us|ns|" + expected,
                                                           "0|SMS|us|ns fraction|" + expected}));
    EXPECT_EQ(chats[2].messages,
              std::vector<std::string>{"0|SMS|us|wide|" + Date2001Text(5000000000L)});
}

// Chats that share an identifier give each message twice; "distinct" merges the copies.
TEST_P(SmsTest, ChatsSharingAnIdentifierMergeTheirRows) {
    SmsFixture sms;
    int64_t sms1 = sms.AddChat("555-765-4321", "SMS");
    sms.AddChat("555-765-4321", "iMessage");
    sms.AddMessage(sms1, "once", 599529600, 1);
    SmsBackup backup(GetParam(), {sms.Sql()});
    std::vector<Conversation> chats = Conversations(backup.List().get());
    ASSERT_EQ(chats.size(), 1u);
    EXPECT_EQ(chats[0].phone, "5557654321");
    EXPECT_EQ(chats[0].another, "Bob");
    EXPECT_EQ(chats[0].messages.size(), 1u);
}

TEST_P(SmsTest, OlderSchemaKeysByRowIdText) {
    MadridSmsFixture sms;
    for (int i = 1; i <= 10; ++i) sms.AddChat(("chat " + std::to_string(i)).c_str());
    sms.AddChat("+1 555 123-4567");  // row id 11
    sms.AddMessage("chat 10", "ten", 599529600, 12289);
    sms.AddMessage("chat 2", "two", 599529601, 0);
    sms.AddMessage("chat 1", "one", 599529602, std::nullopt);
    sms.AddMessage("+1 555 123-4567", "ann in", 599529603, 12289, "iMessage");
    sms.AddMessage("+1 555 123-4567", "ann out", 599529604, 36869, "iMessage");
    sms.AddMessage("nobody", "no chat", 599529605, 0);
    SmsBackup backup(GetParam(), {sms.Sql()});
    std::vector<Conversation> expected = {
        {"1", "chat1", "", {"1|SMS|us|one|" + Date2001Text(599529602)}},
        {"10", "chat10", "", {"0|SMS|us|ten|" + Date2001Text(599529600)}},
        {"11",
         "+15551234567",
         "Ann Lee",
         {"0|iMessage|us|ann in|" + Date2001Text(599529603),
          "1|iMessage|us|ann out|" + Date2001Text(599529604)}},
        {"2", "chat2", "", {"1|SMS|us|two|" + Date2001Text(599529601)}},
    };
    EXPECT_EQ(Conversations(backup.List().get()), expected);
}

// The older query runs only when the newer one fails.
TEST_P(SmsTest, NewerSchemaIsNeverReadWithTheOlderQuery) {
    SmsFixture sms = SmsFixture::Sample();
    MadridSmsFixture madrid;
    madrid.AddChat("old");
    madrid.AddMessage("old", "old text", 1, 0);
    std::string madridTables = madrid.Sql();
    madridTables.replace(madridTables.find("CREATE TABLE _SqliteDatabaseProperties"),
                         strlen("CREATE TABLE _SqliteDatabaseProperties"), "CREATE TABLE _Unused");
    madridTables.replace(madridTables.find("CREATE TABLE message"), strlen("CREATE TABLE message"),
                         "CREATE TABLE old_message");
    madridTables.replace(madridTables.find("INSERT INTO message"), strlen("INSERT INTO message"),
                         "INSERT INTO old_message");
    sms.AddSql(madridTables);
    SmsBackup backup(GetParam(), {sms.Sql()});
    EXPECT_EQ(Conversations(backup.List().get()).size(), 2u);
}

TEST_P(SmsTest, EveryRequestReadsTheDatabaseAgain) {
    SmsBackup backup(GetParam(), {SmsFixture::Sample().Sql()});
    PlistPtr first = backup.List();
    fixture::ExpectEqualSeparateLists(std::move(first), backup.List(), 2);
    ASSERT_EQ(remove(backup.StoredPath(kSmsDb).c_str()), 0);
    PlistPtr third = backup.List();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(plist_array_get_size(third.get()), 0u);
}

TEST_P(SmsTest, TwoDatabasesAreListedInManifestOrder) {
    SmsFixture other;
    int64_t ann = other.AddChat("+1 555-123-4567");
    other.AddMessage(ann, "from the other file", 599529999, 1);
    SmsBackup backup(GetParam(), {SmsFixture::Sample().Sql(), other.Sql()});
    std::vector<Conversation> chats = Conversations(backup.List().get());
    ASSERT_EQ(chats.size(), 3u);
    EXPECT_EQ(chats[0].messages.size(), 3u);
    EXPECT_EQ(chats[2].another, "Ann Lee");
    EXPECT_EQ(chats[2].messages,
              std::vector<std::string>{"1|SMS|us|from the other file|" + Date2001Text(599529999)});
}

TEST_P(SmsTest, MissingOrBadDatabasesGiveAnEmptyArray) {
    SmsFixture noHandle = SmsFixture::Sample();
    noHandle.AddSql("DROP TABLE handle;");
    SmsFixture foreign;
    foreign.AddSql("DROP TABLE message; CREATE TABLE message (x);");
    std::vector<std::vector<std::string>> cases = {{}, {noHandle.Sql()}, {foreign.Sql()}};
    for (const auto& scripts : cases) {
        SmsBackup backup(GetParam(), scripts);
        PlistPtr list = backup.List();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(plist_array_get_size(list.get()), 0u);
    }
    for (const std::string& bytes :
         {std::string(), std::string("SQLite format 3") + std::string(5000, '\x22')}) {
        fixture::DeviceBackup backup(GetParam());
        backup.builder().AddFile("HomeDomain", kSmsDb, bytes);
        ASSERT_TRUE(backup.AddDatabase("HomeDomain", kAddressBook, Book().Sql()));
        ASSERT_TRUE(backup.Analyze());
        BackupDevice* device = backup.device();
        PlistPtr list(device->sms->FindContent(device, 0));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(plist_array_get_size(list.get()), 0u);
        // The broken message database costs the other kinds nothing.
        PlistPtr contacts(device->contact->FindContent(device, 0));
        EXPECT_EQ(plist_array_get_size(contacts.get()), 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(BothManifests, SmsTest, fixture::BothManifestKinds(),
                         fixture::ManifestKindName);

}  // namespace
