// A backup that holds a database's "-wal" as a record of its own (the device had not
// checkpointed) is read with its log: the live lists are those of the database with the
// log's committed transactions applied (the twin backup written without a log is the
// truth), and the rows the log deleted come back from its older page images, marked
// "wal", never a live one among them. Both manifest kinds, plain and protected.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "base/quarn_handles.h"
#include "fixture/backup_encryptor.h"
#include "fixture/call_history_fixture.h"
#include "fixture/content_list_helpers.h"
#include "fixture/plist_text.h"
#include "fixture/sms_fixture.h"

namespace {

using fixture::Gone;
using fixture::ManifestKind;

std::vector<std::string> Items(plist_t list, std::vector<std::string>* marks = nullptr) {
    return fixture::SortedItemTexts(list, marks);
}

const char kHome[] = "HomeDomain";
const char kCallStore[] = "Library/CallHistoryDB/CallHistory.storedata";
const char kSmsDb[] = "Library/SMS/sms.db";

// "conversation|text|deleted_from" for each message of a list of conversations, sorted;
// a live message has no "deleted_from".
std::vector<std::string> Messages(plist_t conversations) {
    std::vector<std::string> found;
    for (uint32_t c = 0; conversations && c < plist_array_get_size(conversations); ++c) {
        plist_t conversation = plist_array_get_item(conversations, c);
        plist_t messages = plist_dict_get_item(conversation, "message");
        for (uint32_t m = 0; messages && m < plist_array_get_size(messages); ++m) {
            plist_t message = plist_array_get_item(messages, m);
            const bool deleted = plist_dict_get_item(message, "deleted_from") != nullptr;
            found.push_back(fixture::DictString(conversation, "id") + "|" +
                            fixture::DictString(message, "text") + "|" +
                            (deleted ? fixture::DictString(message, "deleted_from") : ""));
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

int Unlock(BackupDevice* device, const char* password) {
    DataRecoveryService* service = CreateDataRecoveryService();
    const int result = service->UnlockBackup(device, password);
    FreeiDeviceBackupService(service);
    return result;
}

class LoggedDatabaseTest : public ::testing::TestWithParam<ManifestKind> {
  protected:
    LoggedDatabaseTest() : logged_(GetParam()), now_(GetParam()), ever_(GetParam()) {}

    // logged_ holds the database with its log; now_ the same database with the log's
    // transactions written into it; ever_ every row ever inserted (inserts), none deleted.
    void AddDatabase(const char* path, const std::string& sql,
                     const std::vector<std::string>& transactions, const std::string& inserts) {
        ASSERT_TRUE(logged_.AddDatabaseWithLog(kHome, path, sql, transactions));
        std::string applied = sql;
        for (const std::string& transaction : transactions) applied += transaction;
        ASSERT_TRUE(now_.AddDatabase(kHome, path, applied));
        ASSERT_TRUE(ever_.AddDatabase(kHome, path, sql + inserts));
        now_.AnalyzedOnce();
        ever_.AnalyzedOnce();
        logged_.AnalyzedOnce();
    }

    // The calls of a store of ten, and a log that adds two and deletes the third and,
    // in a second transaction, the first it added.
    void AddCallsWithLog() {
        fixture::CallHistoryStoreFixture store;
        for (int i = 0; i < 10; ++i) {
            const std::string number = "+4930" + std::to_string(2000000 + i);
            store.Add(fixture::StoreCall()
                          .Address(number.c_str())
                          .Date(700000000.0 + i * 60)
                          .Originated(i % 2)
                          .Duration(i * 4)
                          .Location("Hamburg"));
        }
        const std::string inserts =
            "INSERT INTO ZCALLRECORD (Z_PK, Z_ENT, Z_OPT, ZADDRESS, ZDATE, ZORIGINATED, "
            "ZDURATION, ZANSWERED, ZCALLTYPE, ZLOCATION) VALUES "
            "(11, 2, 1, '+4930555011', 700009000, 1, 12, 1, 1, 'Kiel'), "
            "(12, 2, 1, '+4930555012', 700009060, 0, 30, 1, 1, 'Kiel');\n";
        AddDatabase(kCallStore, store.Sql(),
                    {inserts + "DELETE FROM ZCALLRECORD WHERE Z_PK = 3;\n",
                     "DELETE FROM ZCALLRECORD WHERE Z_PK = 11;\n"},
                    inserts);
    }

    fixture::DeviceBackup logged_;
    fixture::DeviceBackup now_;
    fixture::DeviceBackup ever_;
};

TEST_P(LoggedDatabaseTest, CallsAreListedWithTheLogAndItsDeletionsComeBackFromIt) {
    AddCallsWithLog();
    PlistPtr live = logged_.List(CT_CALL_HISTORY);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(fixture::XmlText(live.get()), fixture::XmlText(now_.List(CT_CALL_HISTORY).get()));
    EXPECT_EQ(plist_array_get_size(live.get()), 10u);  // ten, less one, plus one of two

    std::vector<std::string> marks;
    PlistPtr deleted = fixture::DeletedContentList(logged_.device(), CT_CALL_HISTORY);
    const std::vector<std::string> gone =
        Gone(Items(ever_.List(CT_CALL_HISTORY).get()), Items(live.get()));
    ASSERT_EQ(gone.size(), 2u);
    EXPECT_EQ(Items(deleted.get(), &marks), gone);
    EXPECT_EQ(marks, (std::vector<std::string>{"wal", "wal"}));
}

// The conversation as the log left it: a message it added, one it deleted (which comes
// back in its conversation) and one it edited, listed with its new text only.
TEST_P(LoggedDatabaseTest, MessagesAreListedWithTheLogAndItsDeletionsComeBackFromIt) {
    fixture::SmsFixture sms;
    const int64_t ann = sms.AddChat("+15557654321");
    for (int i = 0; i < 5; ++i) {
        const std::string text = "Before the backup " + std::to_string(i);
        sms.AddMessage(ann, text.c_str(), 700000000 + i * 60, i % 2);
    }
    const std::string inserts =
        "INSERT INTO message (ROWID, guid, text, handle_id, service, date, is_from_me) "
        "SELECT 20, 'logged-20', 'Written to the log', handle_id, service, date + 600, 1 "
        "FROM message WHERE ROWID = 1;\n"
        "INSERT INTO chat_message_join SELECT chat_id, 20 FROM chat_message_join "
        "WHERE message_id = 1;\n";
    AddDatabase(kSmsDb, sms.Sql(),
                {inserts,
                 "DELETE FROM chat_message_join WHERE message_id = 2;\n"
                 "DELETE FROM message WHERE ROWID = 2;\n"
                 "UPDATE message SET text = 'Edited in the log' WHERE ROWID = 4;\n"},
                inserts);
    PlistPtr live = logged_.List(CT_SMS);
    EXPECT_EQ(fixture::XmlText(live.get()), fixture::XmlText(now_.List(CT_SMS).get()));
    EXPECT_EQ(Messages(live.get()),
              (std::vector<std::string>{
                  "+15557654321|Before the backup 0|", "+15557654321|Before the backup 2|",
                  "+15557654321|Before the backup 4|", "+15557654321|Edited in the log|",
                  "+15557654321|Written to the log|"}));
    PlistPtr deleted = fixture::DeletedContentList(logged_.device(), CT_SMS);
    EXPECT_EQ(Messages(deleted.get()),
              std::vector<std::string>{"+15557654321|Before the backup 1|wal"});
    plist_t messages = plist_dict_get_item(plist_array_get_item(deleted.get(), 0), "message");
    EXPECT_EQ(fixture::DictString(plist_array_get_item(messages, 0), "date_iso"),
              "2023-03-08T20:27:40Z");  // as it was listed
}

// The protected copy decrypts the log like its database: the same lists as the plain one.
TEST_P(LoggedDatabaseTest, AProtectedBackupReadsItsLogToo) {
    AddCallsWithLog();
    fixture::TempDir locked, runtime;
    fixture::ScopedRuntimeDir scoped(runtime.path());
    fixture::BackupEncryptor encryptor;
    ASSERT_TRUE(
        encryptor.EncryptCopy(logged_.builder().BackupPath(), locked.Path("copy"), GetParam()));
    fixture::DevicePtr device = fixture::ListedDevice(locked.Path("copy") + "/", GetParam());
    device->isEncrypted = 1;
    ASSERT_EQ(Unlock(device.get(), encryptor.options().password.c_str()), 0);
    ASSERT_EQ(AnalyzeBackup(device.get()), 1);
    EXPECT_EQ(fixture::XmlText(fixture::ContentList(device.get(), CT_CALL_HISTORY).get()),
              fixture::XmlText(now_.List(CT_CALL_HISTORY).get()));
    std::vector<std::string> marks;
    EXPECT_EQ(Items(fixture::DeletedContentList(device.get(), CT_CALL_HISTORY).get(), &marks),
              Items(fixture::DeletedContentList(logged_.device(), CT_CALL_HISTORY).get()));
    EXPECT_EQ(marks, (std::vector<std::string>{"wal", "wal"}));
}

INSTANTIATE_TEST_SUITE_P(BothManifests, LoggedDatabaseTest, fixture::BothManifestKinds(),
                         fixture::ManifestKindName);

}  // namespace
