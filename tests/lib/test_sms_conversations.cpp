// Conversations as the device showed them, from the C boundary, on every message schema and
// both manifest kinds: group chats with their members and senders, tapbacks on the message
// they name (never bubbles), edits, retractions, replies and each message's attachments;
// one-to-one conversations keep what they had.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <string>
#include <vector>

#include "base/quarn_handles.h"
#include "fixture/address_book_fixture.h"
#include "fixture/backup_builder.h"
#include "fixture/content_list_helpers.h"
#include "fixture/sms_fixture.h"

namespace {

using fixture::Date1970Text;
using fixture::Date2001Text;
using fixture::DictString;
using fixture::GroupSmsFixture;
using fixture::MadridSmsFixture;
using fixture::ManifestKind;
using fixture::SmsFixture;

const char kSmsDb[] = "Library/SMS/sms.db";
const char kAddressBook[] = "Library/AddressBook/AddressBook.sqlitedb";
const char kAnn[] = "+1 555-123-4567";
const char kBob[] = "+1 555 765 4321";
const char kCarol[] = "+44 20 7946 0000";

fixture::AddressBookFixture Book() {
    fixture::AddressBookFixture book;
    book.AddPerson(1, "Ann", nullptr, "Lee");
    book.AddValue(1, "_$!<Mobile>!$_", "+15551234567");
    book.AddPerson(2, "Bob", nullptr, nullptr);
    book.AddValue(2, "_$!<Mobile>!$_", "+15557654321");
    return book;
}

// A backup with the message database, an address book and a file for each device path.
class ConversationBackup {
  public:
    ConversationBackup(ManifestKind kind, const std::string& smsSql,
                       const std::vector<std::string>& files = {})
        : backup_(kind) {
        EXPECT_TRUE(backup_.AddDatabase("HomeDomain", kSmsDb, smsSql));
        EXPECT_TRUE(backup_.AddDatabase("HomeDomain", kAddressBook, Book().Sql()));
        for (const std::string& path : files) {
            backup_.builder().AddFile("MediaDomain", path, path);
        }
        EXPECT_TRUE(backup_.Analyze());
    }
    PlistPtr List(iDeviceContentType type = CT_SMS) { return backup_.List(type); }

  private:
    fixture::DeviceBackup backup_;
};

std::string Strings(plist_t array, const char* first, const char* second) {
    std::string out;
    for (uint32_t i = 0; array != nullptr && i < plist_array_get_size(array); ++i) {
        plist_t item = plist_array_get_item(array, i);
        out += (i > 0 ? "," : "") + DictString(item, first) + "/" + DictString(item, second);
    }
    return out;
}

// A message as "type|text" and, where present, "sender=", "reactions=", "edited=",
// "history=", "unsent", "reply=" and "files=" parts.
std::string MessageLine(plist_t message) {
    std::string line =
        std::to_string(fixture::DictUint(message, "type")) + "|" + DictString(message, "text");
    if (plist_dict_get_item(message, "sender") != nullptr) {
        line +=
            "|sender=" + DictString(message, "sender") + "/" + DictString(message, "sender_name");
    }
    plist_t reactions = plist_dict_get_item(message, "reactions");
    if (reactions != nullptr) {
        line += "|reactions=";
        for (uint32_t i = 0; i < plist_array_get_size(reactions); ++i) {
            plist_t r = plist_array_get_item(reactions, i);
            line += (i > 0 ? "," : "") + DictString(r, "type") + "/" + DictString(r, "from") + "/" +
                    DictString(r, "from_name");
            if (plist_dict_get_item(r, "emoji") != nullptr) line += "/" + DictString(r, "emoji");
        }
    }
    if (plist_dict_get_item(message, "edited") != nullptr) {
        line += "|edited=" + DictString(message, "edited");
    }
    if (plist_dict_get_item(message, "edit_history") != nullptr) {
        line += "|history=" + Strings(plist_dict_get_item(message, "edit_history"), "text", "date");
    }
    if (plist_dict_get_item(message, "unsent") != nullptr) {
        line += "|unsent=" + DictString(message, "unsent");
    }
    if (plist_dict_get_item(message, "reply_to") != nullptr) {
        line += "|reply=" + std::to_string(fixture::DictUint(message, "reply_to"));
    }
    plist_t files = plist_dict_get_item(message, "attachments");
    if (files != nullptr) {
        line += "|files=";
        for (uint32_t i = 0; i < plist_array_get_size(files); ++i) {
            line += (i > 0 ? "," : "") + DictString(plist_array_get_item(files, i), "file_name");
        }
    }
    return line;
}

// Each conversation as "id|phone|another" (and "|group=1|members") then its messages.
std::vector<std::vector<std::string>> Read(plist_t list) {
    std::vector<std::vector<std::string>> chats;
    for (uint32_t i = 0; list != nullptr && i < plist_array_get_size(list); ++i) {
        plist_t chat = plist_array_get_item(list, i);
        std::string head = DictString(chat, "id") + "|" + DictString(chat, "phone") + "|" +
                           DictString(chat, "another");
        if (plist_dict_get_item(chat, "group") != nullptr) {
            head += "|group=" + DictString(chat, "group") + "|" +
                    Strings(plist_dict_get_item(chat, "members"), "phone", "name");
        }
        std::vector<std::string> lines = {head};
        plist_t messages = plist_dict_get_item(chat, "message");
        for (uint32_t m = 0; messages != nullptr && m < plist_array_get_size(messages); ++m) {
            lines.push_back(MessageLine(plist_array_get_item(messages, m)));
        }
        chats.push_back(lines);
    }
    return chats;
}

class SmsConversationTest : public ::testing::TestWithParam<ManifestKind> {};

// Two groups of three members, one named, one named by its members; Ann's own
// conversation keeps only its own messages, not those she sent to the groups.
TEST_P(SmsConversationTest, GroupChatsAreConversationsWithMembersAndSenders) {
    for (SmsFixture::Columns columns :
         {SmsFixture::Columns::Base, SmsFixture::Columns::Links, SmsFixture::Columns::Edits}) {
        SCOPED_TRACE(static_cast<int>(columns));
        SmsFixture sms(columns);
        int64_t ann = sms.AddChat(kAnn);
        sms.AddMessage(ann, "Just us", 700000000, 0);
        int64_t climbing = sms.AddGroupChat("chat111", "Climbing", {kAnn, kBob, kCarol});
        int64_t unnamed = sms.AddGroupChat("chat222", nullptr, {kBob, kAnn, kCarol});
        sms.AddGroupMessage(climbing, kAnn, "Saturday?", 700000100);
        sms.AddGroupMessage(climbing, nullptr, "Yes", 700000200);
        sms.AddGroupMessage(unnamed, kCarol, "Hello all", 700000150);
        sms.AddGroupMessage(climbing, kBob, "Me too", 700000300);
        ConversationBackup backup(GetParam(), sms.Sql());
        std::vector<std::vector<std::string>> expected = {
            {"+1 555-123-4567|+15551234567|Ann Lee", "0|Just us"},
            {"chat111||Climbing|group=1|+15551234567/Ann Lee,+15557654321/Bob,"
             "+442079460000/",
             "0|Saturday?|sender=+15551234567/Ann Lee", "1|Yes",
             "0|Me too|sender=+15557654321/Bob"},
            {"chat222||Bob, Ann Lee, +442079460000|group=1|+15557654321/Bob,"
             "+15551234567/Ann Lee,+442079460000/",
             "0|Hello all|sender=+442079460000/"},
        };
        EXPECT_EQ(Read(backup.List().get()), expected);
    }
}

// Every kind of tapback lands on its message, in either form of the guid; taking one back
// removes that sender's, and tapbacks on messages not in the backup are dropped.
TEST_P(SmsConversationTest, TapbacksAreReactionsOnTheirMessageAndNeverBubbles) {
    SmsFixture sms(SmsFixture::Columns::Edits);
    int64_t ann = sms.AddChat(kAnn);
    sms.AddMessage(ann, "See you at 8", 700000000, 1);
    const int64_t seeYou = sms.LastMessage();
    int64_t group = sms.AddGroupChat("chat333", "Trip", {kAnn, kBob, kCarol});
    int64_t plan = sms.AddGroupMessage(group, kBob, "Plan", 700000010);
    for (int kind = 0; kind < 6; ++kind)
        sms.AddReaction(plan, 2000 + kind, kCarol, 700000020 + kind);
    sms.AddReaction(plan, 2006, kAnn, 700000030, "🎉", true);
    sms.AddReaction(plan, 2001, kBob, 700000031);
    sms.AddReaction(plan, 3001, kBob, 700000032);    // Bob takes his like back
    sms.AddReaction(plan, 3003, kCarol, 700000033);  // Carol her laugh
    sms.AddReaction(seeYou, 2000, kAnn, 700000040);
    sms.AddReaction(seeYou, 2001, nullptr, 700000041);  // the owner's own
    sms.AddReaction(plan, 2002, nullptr, 700000042);
    sms.AddGroupMessage(group, nullptr, "After", 700000050);
    // A tapback on a message that is not in the database, and one with a foreign guid.
    int64_t lost = sms.AddGroupMessage(group, kBob, "Gone", 700000060);
    sms.AddReaction(lost, 2000, kCarol, 700000061);
    sms.AddSql("DELETE FROM message WHERE ROWID = " + std::to_string(lost) + ";");
    int64_t odd = sms.AddReaction(plan, 2000, kCarol, 700000062);
    sms.AddSql("UPDATE message SET associated_message_guid = 'p:x' WHERE ROWID = " +
               std::to_string(odd) + ";");
    ConversationBackup backup(GetParam(), sms.Sql());
    std::vector<std::vector<std::string>> expected = {
        {"+1 555-123-4567|+15551234567|Ann Lee",
         "1|See you at 8|reactions=love/+15551234567/Ann Lee,like//"},
        {"chat333||Trip|group=1|+15551234567/Ann Lee,+15557654321/Bob,+442079460000/",
         "0|Plan|sender=+15557654321/Bob|reactions=love/+442079460000/,like/+442079460000/,"
         "dislike/+442079460000/,emphasize/+442079460000/,question/+442079460000/,"
         "emoji/+15551234567/Ann Lee/🎉,dislike//",
         "1|After"},
    };
    EXPECT_EQ(Read(backup.List().get()), expected);
}

// Edits keep their earlier texts, retractions empty the text (by date or by the summary
// alone), and a reply names its message by its place once tapbacks have left the list.
TEST_P(SmsConversationTest, EditsUnsendsAndRepliesAreMarked) {
    SmsFixture sms(SmsFixture::Columns::Edits);
    int64_t ann = sms.AddChat(kAnn);
    sms.AddMessage(ann, "Dinner at 7?", 700000000, 0);
    const int64_t dinner = sms.LastMessage();
    sms.AddReaction(dinner, 2000, nullptr, 700000001);
    sms.AddMessage(ann, "Dinner at 8", 700000010, 1);
    sms.SetEdited(
        sms.LastMessage(), 700000060000000000LL,
        {{"Dinner at 6", 700000010000000000LL}, {"Dinner at 7:30", 700000030000000000LL}});
    sms.AddMessage(ann, "oops", 700000020, 1);
    sms.SetUnsent(sms.LastMessage(), 700000025);
    sms.AddMessage(ann, "typo", 700000021, 1);
    sms.SetUnsent(sms.LastMessage(), 700000026, true);
    sms.AddMessage(ann, "Fine by me", 700000030, 0);
    sms.SetReplyTo(sms.LastMessage(), dinner);
    sms.AddMessage(ann, "Answer to nothing", 700000040, 0);
    sms.AddSql("UPDATE message SET thread_originator_guid = 'missing' WHERE ROWID = " +
               std::to_string(sms.LastMessage()) + ";");
    // A summary that is no property list: edited, without a history.
    sms.AddMessage(ann, "Damaged", 700000050, 1);
    sms.AddSql(
        "UPDATE message SET date_edited = 1, message_summary_info = x'62706c6973743030ff' "
        "WHERE ROWID = " +
        std::to_string(sms.LastMessage()) + ";");
    ConversationBackup backup(GetParam(), sms.Sql());
    std::vector<std::vector<std::string>> expected = {{
        "+1 555-123-4567|+15551234567|Ann Lee",
        "0|Dinner at 7?|reactions=love//",
        "1|Dinner at 8|edited=1|history=Dinner at 6/" + Date2001Text(700000010) +
            ",Dinner at 7:30/" + Date2001Text(700000030),
        "1||unsent=1",
        "1||unsent=1",
        "0|Fine by me|reply=0",
        "0|Answer to nothing",
        "1|Damaged|edited=1",
    }};
    EXPECT_EQ(Read(backup.List().get()), expected);
}

// Each message lists its files as the attachments list does, under the same names; a file
// the backup lacks is left out (and, in a Manifest.mbdb backup, keeps its number).
TEST_P(SmsConversationTest, MessagesCarryTheirAttachmentsAsTheAttachmentsListNamesThem) {
    const std::string jpeg = "Library/SMS/Attachments/ab/12/X/IMG_0042.JPG";
    const std::string heic = "Library/SMS/Attachments/ab/13/Y/IMG_0043.HEIC";
    const std::string movie = "Library/SMS/Attachments/c4/04/Z/clip.mov";
    SmsFixture sms(SmsFixture::Columns::Links);
    int64_t ann = sms.AddChat(kAnn);
    sms.AddMessage(ann, "Pictures", 700000000, 0);
    sms.AddAttachment(("~/" + jpeg).c_str(), "image/jpeg");
    sms.AddAttachment("~/Library/SMS/Attachments/gone.png", "image/png");
    sms.AddAttachment(("~/" + heic).c_str(), "image/heic");
    int64_t group = sms.AddGroupChat("chat444", "Films", {kAnn, kBob, kCarol});
    sms.AddGroupMessage(group, kBob, "", 700000010);
    sms.AddAttachment(("~/" + movie).c_str(), "video/quicktime");
    sms.AddMessage(ann, "No files", 700000020, 1);
    ConversationBackup backup(GetParam(), sms.Sql(), {jpeg, heic, movie});
    const bool gaps = GetParam() == ManifestKind::Mbdb;
    std::vector<std::vector<std::string>> expected = {
        {"+1 555-123-4567|+15551234567|Ann Lee",
         gaps ? "0|Pictures|files=IMG_1.JPG,IMG_3.HEIC" : "0|Pictures|files=IMG_1.JPG,IMG_2.HEIC",
         "1|No files"},
        {"chat444||Films|group=1|+15551234567/Ann Lee,+15557654321/Bob,+442079460000/",
         gaps ? "0||sender=+15557654321/Bob|files=IMG_4.mov"
              : "0||sender=+15557654321/Bob|files=IMG_3.mov"},
    };
    PlistPtr list = backup.List();
    EXPECT_EQ(Read(list.get()), expected);
    // The dictionaries are those of the attachments list, key for key.
    PlistPtr files = backup.List(CT_SMS_ATTACHMENT);
    plist_t first = plist_array_get_item(
        plist_dict_get_item(
            plist_array_get_item(
                plist_dict_get_item(plist_array_get_item(list.get(), 0), "message"), 0),
            "attachments"),
        0);
    EXPECT_EQ(fixture::XmlText(first), fixture::XmlText(plist_array_get_item(files.get(), 0)));
}

// One-to-one conversations are what they were, tapback rows aside, on every column set.
TEST_P(SmsConversationTest, OneToOneConversationsAreUnchangedButForTheirTapbackRows) {
    for (SmsFixture::Columns columns : {SmsFixture::Columns::Links, SmsFixture::Columns::Edits}) {
        SCOPED_TRACE(static_cast<int>(columns));
        SmsFixture plain = SmsFixture::Sample();
        SmsFixture tapped(columns);
        int64_t ann = tapped.AddChat(kAnn);
        int64_t friendly = tapped.AddChat("friend@example.com");
        tapped.AddMessage(ann, "See you", 599529700, 1, "iMessage", "gb");
        int64_t seeYou = tapped.LastMessage();
        tapped.AddMessage(ann, "Hello", 599529600, 0, "SMS", "us");
        tapped.AddMessage(friendly, nullptr, 599529650, std::nullopt, nullptr, nullptr);
        tapped.AddMessage(ann, "Late", 599529800, 0);
        tapped.AddReaction(seeYou, 2001, kAnn, 599529750);
        tapped.AddReaction(seeYou, 3001, kAnn, 599529760);  // taken back: no key left
        ConversationBackup before(GetParam(), plain.Sql());
        ConversationBackup after(GetParam(), tapped.Sql());
        EXPECT_EQ(fixture::XmlText(after.List().get()), fixture::XmlText(before.List().get()));
    }
}

// The oldest schemas: a madrid database ties attachments to their message by row, and an
// iOS 4 group of several members is a group conversation with its senders.
TEST_P(SmsConversationTest, OlderSchemasGiveAttachmentsAndGroups) {
    const std::string clip = "Library/SMS/Attachments/c4/04/Y/clip.mov";
    MadridSmsFixture madrid;
    madrid.AddChat("+1 555 0100");
    madrid.AddMessage("+1 555 0100", "Before", 300000000, 12289);
    madrid.AddMessage("+1 555 0100", "Film", 300000100, 12289);
    madrid.AddAttachment(("/var/mobile/" + clip).c_str(), "video/quicktime");
    ConversationBackup old(GetParam(), madrid.Sql(), {clip});
    std::vector<std::vector<std::string>> expectedMadrid = {
        {"1|+15550100|", "0|Before", "0|Film|files=IMG_1.mov"}};
    EXPECT_EQ(Read(old.List().get()), expectedMadrid);

    GroupSmsFixture ios4(GroupSmsFixture::Generation::Ios4);
    int64_t group = ios4.AddGroup({"+15551234567", "+49 999", "+1 555 765 4321"});
    ios4.AddMessage(group, "+15551234567", "From Ann", 1300000000, 2);
    ios4.AddMessage(group, "+49 999", "Mine", 1300000100, 3);
    ios4.AddMessage(group, "+1 555 765 4321", "From Bob", 1300000200, 2);
    ConversationBackup oldest(GetParam(), ios4.Sql());
    std::vector<std::vector<std::string>> expectedGroup = {
        {"group-1||Ann Lee, +49999, Bob|group=1|+15551234567/Ann Lee,+49999/,+15557654321/Bob",
         "0|From Ann|sender=+15551234567/Ann Lee", "1|Mine", "0|From Bob|sender=+15557654321/Bob"}};
    EXPECT_EQ(Read(oldest.List().get()), expectedGroup);
}

INSTANTIATE_TEST_SUITE_P(BothManifests, SmsConversationTest, fixture::BothManifestKinds(),
                         fixture::ManifestKindName);

}  // namespace
