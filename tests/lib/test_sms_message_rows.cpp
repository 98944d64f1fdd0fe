// The newer schema's messages are read in conversation order, repeated rows dropped while
// reading; they were read with "select distinct ... order by m.date", kept here as the
// reference. On every kind of message database the tests build, each conversation must
// get the same rows in the same order from both, and a database that one cannot read the
// other cannot read either. Only the order within a conversation counts: the list keys
// conversations by their identifier.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/backup_database.h"
#include "fixture/backup_builder.h"
#include "fixture/sms_fixture.h"
#include "kinds/sms.h"

namespace {

using fixture::SmsFixture;
using fixture::TypedStreamBody;

const char kReferenceQuery[] =
    "select distinct c.chat_identifier,m.country,m.service,m.text,m.date,m.is_from_me from "
    "chat c, message m ,handle h where c.chat_identifier = h.id and m.handle_id = h.rowid "
    "order by m.date";
const char kReferenceBodyQuery[] =
    "select distinct c.chat_identifier,m.country,m.service,quarn_message_text(m.text,"
    "m.attributedBody),m.date,m.is_from_me from chat c, message m ,handle h where "
    "c.chat_identifier = h.id and m.handle_id = h.rowid order by m.date";

using Row = std::vector<std::optional<std::string>>;

// Rows by conversation identifier, each conversation's in the order given.
struct Rows {
    bool complete = false;
    size_t count = 0;
    std::map<std::string, std::vector<Row>> byChat;
};

// The reader hands each row's message row id on after the six columns compared here.
const int kComparedColumns = 6;

int Collect(void* context, int columns, char** texts, char**) {
    Rows& rows = *static_cast<Rows*>(context);
    Row row;
    for (int i = 0; i < std::min(columns, kComparedColumns); ++i) {
        row.push_back(texts[i] != nullptr ? std::optional<std::string>(texts[i]) : std::nullopt);
    }
    rows.byChat[row[0].value_or("")].push_back(row);
    ++rows.count;
    return 0;
}

struct Case {
    const char* name;
    SmsFixture sms;
    bool withBody;
};

// One conversation reached through two handles (SMS and iMessage) and two chats, with
// dates tied across and within handles, rows equal in every column, rows that differ
// only in NULL against empty, a text against a blob of the same bytes, an integer
// against a text, and dates that are NULL, real or text.
SmsFixture TiesAndRepeats() {
    SmsFixture sms;
    int64_t sms1 = sms.AddChat("+1 555 0100", "SMS");
    int64_t imessage = sms.AddChat("+1 555 0100", "iMessage");
    int64_t other = sms.AddChat("+1 555 0199", "SMS");
    const int64_t tie = 600000000;
    sms.AddMessage(imessage, "tie", tie, 0);                  // 1
    sms.AddMessage(sms1, "tie", tie, 0);                      // 2: equal to 1
    sms.AddMessage(sms1, "tie", tie, 0);                      // 3: equal to 1
    sms.AddMessage(sms1, "other", tie, 1);                    // 4
    sms.AddMessage(imessage, "earlier", tie - 1, 0);          // 5
    sms.AddMessage(sms1, "tie", tie, 1);                      // 6: only the side differs
    sms.AddMessage(sms1, "tie", tie, std::nullopt);           // 7: side NULL
    sms.AddMessage(sms1, "tie", tie, 0, "SMS", nullptr);      // 8: country NULL
    sms.AddMessage(sms1, "tie", tie, 0, "SMS", "");           // 9: country empty
    sms.AddMessage(sms1, nullptr, tie, 0);                    // 10: text NULL
    sms.AddMessage(sms1, "", tie, 0);                         // 11: text empty
    sms.AddMessage(imessage, "tie", tie, 0);                  // 12: the blob below
    sms.AddMessage(sms1, "undated", std::nullopt, 0);         // 13
    sms.AddMessage(imessage, "undated", std::nullopt, 0);     // 14: equal to 13
    sms.AddMessage(sms1, "real", tie, 0);                     // 15: date 600000000.5 below
    sms.AddMessage(imessage, "real", tie, 0);                 // 16: equal to 15
    sms.AddMessage(sms1, "text date", tie, 0);                // 17: date 'soon' below
    sms.AddMessage(sms1, "text date", tie, 0);                // 18: equal to 17
    sms.AddMessage(sms1, "side", tie, 1);                     // 19: side '1' below
    sms.AddMessage(sms1, "side", tie, 1);                     // 20
    sms.AddMessage(other, "tie", tie, 0);                     // 21: another conversation
    sms.AddMessage(sms1, "ns", 600000000000000001LL, 0);      // 22
    sms.AddMessage(imessage, "ns", 600000000000000001LL, 0);  // 23: equal to 22
    sms.AddMessage(imessage, "ns", 600000000000000000LL, 0);  // 24: one nanosecond apart
    sms.AddSql("UPDATE message SET text = CAST(text AS BLOB) WHERE ROWID = 12;");
    sms.AddSql("UPDATE message SET date = 600000000.5 WHERE ROWID IN (15, 16);");
    sms.AddSql("UPDATE message SET date = 'soon' WHERE ROWID IN (17, 18);");
    sms.AddSql("UPDATE message SET is_from_me = 'x1' WHERE ROWID = 19;");
    return sms;
}

// Texts of the body query that meet: a stored text and a body holding the same text, on
// one date, are one row; bodies that cannot be read give NULL texts that meet too.
SmsFixture BodiesThatMeet() {
    SmsFixture sms;
    int64_t ann = sms.AddChat("ann@example.com");
    int64_t again = sms.AddChat("ann@example.com", "SMS");
    sms.AddBodyMessage(ann, "Same", "", 700000001, 0);
    sms.AddBodyMessage(again, nullptr, TypedStreamBody("Same"), 700000001, 0);
    sms.AddBodyMessage(ann, "", TypedStreamBody("Same"), 700000001, 0);
    sms.AddBodyMessage(ann, nullptr, "broken", 700000002, 1);
    sms.AddBodyMessage(again, nullptr, "", 700000002, 1);
    sms.AddBodyMessage(ann, nullptr, TypedStreamBody("Later"), 700000003, 1);
    sms.AddBodyMessage(ann, "Stored", TypedStreamBody("Body"), 700000000, 0);
    return sms;
}

SmsFixture Foreign() {
    SmsFixture sms;
    sms.AddChat("x");
    sms.AddSql("DROP TABLE message; CREATE TABLE message (x);");
    return sms;
}

std::vector<Case> Cases() {
    SmsFixture empty;
    return {
        {"ties and repeats", TiesAndRepeats(), false},
        {"ties and repeats, body query", TiesAndRepeats(), true},
        {"bodies that meet", BodiesThatMeet(), true},
        {"out of order", SmsFixture::Sample(), false},
        {"generated", SmsFixture::Generated(600, 7), false},
        {"generated in bodies", SmsFixture::Generated(600, 7, true), true},
        {"empty", empty, false},
        {"foreign message table", Foreign(), false},
    };
}

TEST(SmsMessageRows, EachConversationGetsTheRowsOfTheDistinctQueryInItsOrder) {
    fixture::TempDir tmp;
    int n = 0;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::string path = tmp.Path(std::to_string(n++) + ".db");
        ASSERT_TRUE(c.sms.Write(path));
        SqlitePtr db = OpenBackupDatabase(path);
        ASSERT_NE(db, nullptr);
        Rows read;
        read.complete = Sms::ReadMessageRows(db.get(), c.withBody, &Collect, &read);
        // The reader registered the text function that the body reference calls.
        Rows reference;
        reference.complete =
            sqlite3_exec(db.get(), c.withBody ? kReferenceBodyQuery : kReferenceQuery, &Collect,
                         &reference, nullptr) == SQLITE_OK;
        EXPECT_EQ(read.complete, reference.complete);
        EXPECT_EQ(read.count, reference.count);
        EXPECT_EQ(read.byChat, reference.byChat);
    }
}

// The fixture above holds what the reference must merge and what it must keep apart;
// without both the comparison would prove little.
TEST(SmsMessageRows, TheTiesFixtureHasRowsToMergeAndRowsToKeep) {
    fixture::TempDir tmp;
    ASSERT_TRUE(TiesAndRepeats().Write(tmp.Path("sms.db")));
    SqlitePtr db = OpenBackupDatabase(tmp.Path("sms.db"));
    Rows rows;
    ASSERT_TRUE(Sms::ReadMessageRows(db.get(), false, &Collect, &rows));
    EXPECT_EQ(rows.count, 24u - 6u);
    EXPECT_EQ(rows.byChat.size(), 2u);
}

}  // namespace
