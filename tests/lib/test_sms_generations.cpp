// Messages of the newer and the oldest generations, from the C boundary: texts kept only
// in attributedBody (every length form, present text winning, damaged bodies), attachment
// placeholders in every schema, and the msg_group schema of iOS 4 and 5.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <string>
#include <vector>

#include "base/quarn_handles.h"
#include "fixture/backup_builder.h"
#include "fixture/content_list_helpers.h"
#include "fixture/sms_fixture.h"

namespace {

using fixture::BodyLength;
using fixture::Date1970Text;
using fixture::Date2001Text;
using fixture::DictString;
using fixture::GroupSmsFixture;
using fixture::ManifestKind;
using fixture::SmsFixture;
using fixture::TypedStreamBody;

const char kSmsDb[] = "Library/SMS/sms.db";
const std::string kMark = "\xEF\xBF\xBC";  // U+FFFC

// Each conversation as "id|phone" followed by its messages as "type|service|text|date".
std::vector<std::vector<std::string>> Read(ManifestKind kind, const std::string& sql) {
    fixture::DeviceBackup backup(kind);
    EXPECT_TRUE(backup.AddDatabase("HomeDomain", kSmsDb, sql));
    EXPECT_TRUE(backup.Analyze());
    PlistPtr list = backup.List(CT_SMS);
    std::vector<std::vector<std::string>> chats;
    for (uint32_t i = 0; list != nullptr && i < plist_array_get_size(list.get()); ++i) {
        plist_t chat = plist_array_get_item(list.get(), i);
        std::vector<std::string> lines = {DictString(chat, "id") + "|" + DictString(chat, "phone")};
        plist_t messages = plist_dict_get_item(chat, "message");
        for (uint32_t m = 0; messages != nullptr && m < plist_array_get_size(messages); ++m) {
            plist_t message = plist_array_get_item(messages, m);
            lines.push_back(std::to_string(fixture::DictUint(message, "type")) + "|" +
                            DictString(message, "service") + "|" + DictString(message, "text") +
                            "|" + DictString(message, "date"));
        }
        chats.push_back(lines);
    }
    return chats;
}

// The texts of the one conversation of a database, in date order.
std::vector<std::string> Texts(ManifestKind kind, const std::string& sql) {
    std::vector<std::string> texts;
    std::vector<std::vector<std::string>> chats = Read(kind, sql);
    EXPECT_EQ(chats.size(), 1u);
    for (size_t i = 1; !chats.empty() && i < chats[0].size(); ++i) {
        const std::string& line = chats[0][i];
        size_t first = line.find('|', line.find('|') + 1) + 1;
        texts.push_back(line.substr(first, line.rfind('|') - first));
    }
    return texts;
}

class SmsGenerationTest : public ::testing::TestWithParam<ManifestKind> {};

TEST_P(SmsGenerationTest, TextsInAttributedBodyAreReadWhereTextIsNullOrEmpty) {
    const std::string long16(300, 'x');
    const std::string multiByte = "Grüße aus Köln 👋 日本";
    SmsFixture sms;
    int64_t ann = sms.AddChat("+49 170 1234567");
    sms.AddBodyMessage(ann, nullptr, TypedStreamBody("Null text"), 700000001, 0);
    sms.AddBodyMessage(ann, "", TypedStreamBody("Empty text"), 700000002, 1);
    sms.AddBodyMessage(ann, "Stored text", TypedStreamBody("Body text"), 700000003, 0);
    sms.AddBodyMessage(ann, nullptr, TypedStreamBody(multiByte), 700000004, 1);
    sms.AddBodyMessage(ann, nullptr, TypedStreamBody(long16), 700000005, 0);
    sms.AddBodyMessage(ann, nullptr, TypedStreamBody("Forced 16", BodyLength::Short16), 700000006,
                       0);
    sms.AddBodyMessage(ann, nullptr, TypedStreamBody("Forced 32", BodyLength::Long32), 700000007,
                       0);
    sms.AddBodyMessage(ann, nullptr, "", 700000008, 0);  // neither text nor body
    std::vector<std::string> expected = {"Null text", "Empty text", "Stored text", multiByte,
                                         long16,      "Forced 16",  "Forced 32",   ""};
    EXPECT_EQ(Texts(GetParam(), sms.Sql()), expected);
}

TEST_P(SmsGenerationTest, BodyCutShortAtEveryByteLeavesItsTextEmptyAndHarmsNothingElse) {
    const std::string body = TypedStreamBody("Cut me", BodyLength::Short16);
    const size_t textEnd = body.find("Cut me") + 6;
    SmsFixture sms;
    int64_t ann = sms.AddChat("ann@example.com");
    std::vector<std::string> expected;
    for (size_t cut = 1; cut < body.size(); ++cut) {
        sms.AddBodyMessage(ann, nullptr, body.substr(0, cut), 700000000 + 2 * cut, 0);
        sms.AddBodyMessage(ann, "Intact", "", 700000001 + 2 * cut, 1);
        expected.push_back(cut < textEnd ? "" : "Cut me");
        expected.push_back("Intact");
    }
    EXPECT_EQ(Texts(GetParam(), sms.Sql()), expected);
}

TEST_P(SmsGenerationTest, PlaceholdersAreRemovedAndAttachmentOnlyMessagesKeepTheirPlace) {
    SmsFixture sms;
    int64_t ann = sms.AddChat("ann@example.com");
    sms.AddMessage(ann, (kMark + "Start").c_str(), 700000001, 0);
    sms.AddMessage(ann, ("Mid" + kMark + "dle").c_str(), 700000002, 0);
    sms.AddMessage(ann, ("End" + kMark).c_str(), 700000003, 0);
    sms.AddMessage(ann, kMark.c_str(), 700000004, 1);  // present text wins, then goes empty
    sms.AddBodyMessage(ann, nullptr, TypedStreamBody(kMark + "Body" + kMark), 700000005, 1);
    sms.AddBodyMessage(ann, kMark.c_str(), TypedStreamBody("Not used"), 700000006, 1);
    std::vector<std::string> expected = {"Start", "Middle", "End", "", "Body", ""};
    EXPECT_EQ(Texts(GetParam(), sms.Sql()), expected);

    fixture::MadridSmsFixture madrid;
    madrid.AddChat("+1 555 0100");
    madrid.AddMessage("+1 555 0100", ("Old" + kMark).c_str(), 300000000, 12289);
    EXPECT_EQ(Texts(GetParam(), madrid.Sql()), std::vector<std::string>{"Old"});
}

// A group of one member is that member's conversation; one of several is a group
// conversation of its own (its members and senders are tested with the other groups).
TEST_P(SmsGenerationTest, Ios4GroupsAreConversationsOfTheirMemberOrOfTheGroup) {
    GroupSmsFixture sms(GroupSmsFixture::Generation::Ios4);
    int64_t ann = sms.AddGroup({"+49 170-123 4567", "+49 999"});
    int64_t bob = sms.AddGroup({"bob@example.com"});
    sms.AddGroup({});  // no member: no conversation
    sms.AddMessage(ann, "+49 170-123 4567", "Second", 1300000200, 3);
    sms.AddMessage(bob, "bob@example.com", "Hi Bob", 1300000100, 2);
    sms.AddMessage(ann, "+49 170-123 4567", ("First" + kMark).c_str(), 1300000000, 2);
    sms.AddMessage(ann, "+49 170-123 4567", "Draft", 1300000300, 0);
    std::vector<std::vector<std::string>> expected = {
        {"bob@example.com|bob@example.com", "0|SMS|Hi Bob|" + Date1970Text(1300000100)},
        {"group-1|", "0|SMS|First|" + Date1970Text(1300000000),
         "1|SMS|Second|" + Date1970Text(1300000200)},
    };
    EXPECT_EQ(Read(GetParam(), sms.Sql()), expected);
}

TEST_P(SmsGenerationTest, Ios5KeepsItsIMessagesBesideTheGroupMessages) {
    GroupSmsFixture sms(GroupSmsFixture::Generation::Ios5);
    int64_t ann = sms.AddGroup({"+4917012345"});
    sms.AddMessage(ann, "+4917012345", "SMS in", 1320000000, 2);
    sms.AddMadridMessage("ann@example.com", "iMessage in", 341000000, 12289);
    sms.AddMadridMessage("ann@example.com", "iMessage out", 341000100, 36869);
    std::vector<std::vector<std::string>> expected = {
        {"+4917012345|+4917012345", "0|SMS|SMS in|" + Date1970Text(1320000000)},
        {"1|ann@example.com", "0|iMessage|iMessage in|" + Date2001Text(341000000),
         "1|iMessage|iMessage out|" + Date2001Text(341000100)},
    };
    EXPECT_EQ(Read(GetParam(), sms.Sql()), expected);
}

INSTANTIATE_TEST_SUITE_P(BothManifests, SmsGenerationTest, fixture::BothManifestKinds(),
                         fixture::ManifestKindName);

}  // namespace
