// The real kelvane-cli on a backup of each manifest kind whose databases hold deleted calls,
// a deleted person, recently deleted and deleted messages, a deleted event and a trashed
// picture: dump --deleted writes the library's deleted lists and nothing live, marked in
// every format; --with-deleted writes the live items exactly as a plain dump does, then
// the deleted ones; summary counts both; export --with-deleted recovers the deleted ones.

#include <gtest/gtest.h>
#include <libical/ical.h>
#include <plist/plist.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/record_schema.h"
#include "cli_run.h"
#include "fixture/address_book_fixture.h"
#include "fixture/calendar_fixture.h"
#include "fixture/call_history_fixture.h"
#include "fixture/content_list_helpers.h"
#include "fixture/photos_fixture.h"
#include "fixture/sms_fixture.h"
#include "strict_csv_reader.h"
#include "strict_vcard_reader.h"

namespace fs = std::filesystem;

namespace {

using fixture::ManifestKind;

const char kHome[] = "HomeDomain";
const char kCameraRoll[] = "CameraRollDomain";
// Debian's SQLite wipes deleted cells by default; the phone's leaves them in place.
const char kKeepDeletedBytes[] = "PRAGMA secure_delete = OFF;\n";

// The backup of one manifest kind, written once for the suite, and its deleted lists as the
// library gives them in this process.
class DeletedBackup {
  public:
    explicit DeletedBackup(ManifestKind kind) : backup_(kind) {}

    bool Write() {
        fixture::CallHistoryStoreFixture calls;
        for (int i = 0; i < 6; ++i) {
            const std::string number = "+4940" + std::to_string(3000000 + i);
            calls.Add(fixture::StoreCall().Address(number.c_str()).Date(700000000.0 + i * 60));
        }
        fixture::AddressBookFixture book;
        for (int id = 1; id <= 4; ++id) {
            book.AddPerson(id, ("Person" + std::to_string(id)).c_str(), nullptr, "Sample");
            book.AddValue(id, "_$!<Mobile>!$_", ("+49171" + std::to_string(5550000 + id)).c_str());
        }
        fixture::SmsFixture sms(fixture::SmsFixture::Columns::Edits);
        const int64_t ann = sms.AddChat("+15551230000");
        for (int i = 0; i < 4; ++i) {
            sms.AddMessage(ann, ("Message " + std::to_string(i)).c_str(), 700000000 + i * 60,
                           i % 2);
        }
        sms.RecentlyDelete(sms.LastMessage(), 700000500LL * 1000000000LL);
        fixture::CalendarFixture calendar;
        const int64_t home = calendar.AddCalendar("Home");
        for (int i = 0; i < 3; ++i) {
            const std::string title = "Event " + std::to_string(i);
            fixture::CalendarRow row;
            row.summary = title.c_str();
            row.startDate = 600000000.0 + i * 86400;
            row.endDate = 600003600.0 + i * 86400;
            calendar.AddItem(home, row);
        }
        fixture::PhotosFixture photos(fixture::PhotosFixture::Schema::Asset);
        photos.AddAsset("DCIM/100APPLE", "IMG_0001.JPG");
        photos.AddTrashedAsset("DCIM/100APPLE", "IMG_0002.JPG", 700000000);
        for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG"}) {
            backup_.builder().AddFile(kCameraRoll, std::string("Media/DCIM/100APPLE/") + name,
                                      fixture::PhotosFixture::JpegBytes(900 + name[7]));
        }
        return backup_.AddDatabase(kHome, "Library/CallHistoryDB/CallHistory.storedata",
                                   calls.Sql() + kKeepDeletedBytes +
                                       "DELETE FROM ZCALLRECORD WHERE Z_PK IN (2, 5);\n") &&
               backup_.AddDatabase(kHome, "Library/AddressBook/AddressBook.sqlitedb",
                                   book.Sql() + kKeepDeletedBytes +
                                       "DELETE FROM ABMultiValue WHERE record_id = 3;\n"
                                       "DELETE FROM ABPerson WHERE ROWID = 3;\n") &&
               backup_.AddDatabase(kHome, "Library/SMS/sms.db",
                                   sms.Sql() + kKeepDeletedBytes +
                                       "DELETE FROM chat_message_join WHERE message_id = 2;\n"
                                       "DELETE FROM message WHERE ROWID = 2;\n") &&
               backup_.AddDatabase(kHome, "Library/Calendar/Calendar.sqlitedb",
                                   calendar.Sql() + kKeepDeletedBytes +
                                       "DELETE FROM CalendarItem WHERE ROWID = 2;\n") &&
               backup_.AddDatabase(kCameraRoll, "Media/PhotoData/Photos.sqlite", photos.Sql()) &&
               backup_.Analyze();
    }

    std::string Folder() const { return backup_.builder().BackupPath(); }

    PlistPtr Deleted(iDeviceContentType type) const {
        DataRecoveryService* service = CreateDataRecoveryService();
        PlistPtr list(service->GetDeletedContentList(backup_.device(), type));
        FreeiDeviceBackupService(service);
        return list;
    }
    size_t DeletedCount(iDeviceContentType type) const {
        PlistPtr list = Deleted(type);
        return list ? plist_array_get_size(list.get()) : 0;
    }

  private:
    mutable fixture::DeviceBackup backup_;
};

class CliDeleted : public ::testing::TestWithParam<ManifestKind> {
  protected:
    static void SetUpTestSuite() {
        tmp_ = new fixture::TempDir;
        ASSERT_TRUE(fixture::MakeDirs(tmp_->Path("home")));
        for (ManifestKind kind : {ManifestKind::Db, ManifestKind::Mbdb}) {
            backups_[static_cast<int>(kind)] = new DeletedBackup(kind);
            ASSERT_TRUE(backups_[static_cast<int>(kind)]->Write());
        }
    }
    static void TearDownTestSuite() {
        for (DeletedBackup*& backup : backups_) {
            delete backup;
            backup = nullptr;
        }
        delete tmp_;
        tmp_ = nullptr;
    }

    CliDeleted() : run_(tmp_->Path("home"), work_.path()) { run_.tz = "UTC"; }

    const DeletedBackup& Backup() const { return *backups_[static_cast<int>(GetParam())]; }

    // The output of a dump of kind in format with more options; fails the test unless the
    // dump ends with status 0.
    std::string Dump(const std::string& kind, const std::string& format,
                     std::vector<std::string> more = {}) {
        std::vector<std::string> arguments = {"dump", Backup().Folder(), kind, "--format", format};
        arguments.insert(arguments.end(), more.begin(), more.end());
        EXPECT_TRUE(run_(arguments));
        EXPECT_EQ(run_.status, 0) << run_.err;
        return run_.out;
    }

    static fixture::TempDir* tmp_;
    static DeletedBackup* backups_[2];
    fixture::TempDir work_;
    CliRun run_;
};

fixture::TempDir* CliDeleted::tmp_ = nullptr;
DeletedBackup* CliDeleted::backups_[2] = {};

// "deleted_from" of each record, in order.
std::vector<std::string> Origins(const nlohmann::json& records) {
    std::vector<std::string> origins;
    for (const auto& record : records) origins.push_back(record.value("deleted_from", "<none>"));
    return origins;
}

}  // namespace

TEST_P(CliDeleted, JsonGivesTheDeletedListsAndWithDeletedTheLiveOnesFirst) {
    struct Case {
        const char* kind;
        iDeviceContentType type;
        std::vector<std::string> origins;
    };
    const Case cases[] = {
        {"calls", CT_CALL_HISTORY, {"free-space", "free-space"}},
        {"contacts", CT_CONTACT, {"free-space", "free-space"}},  // the person, and its value
        {"messages", CT_SMS, {"recently-deleted", "free-space"}},
        {"calendar", CT_CALENDAR, {"free-space"}},
        {"camera-roll", CT_CAMERA_ROLL, {"recently-deleted"}},
        {"reminders", CT_REMINDER, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const nlohmann::json deleted = nlohmann::json::parse(Dump(c.kind, "json", {"--deleted"}));
        EXPECT_EQ(Origins(deleted), c.origins);
        EXPECT_EQ(deleted.size(), Backup().DeletedCount(c.type));
        const nlohmann::json live = nlohmann::json::parse(Dump(c.kind, "json"));
        const nlohmann::json both =
            nlohmann::json::parse(Dump(c.kind, "json", {"--with-deleted", "--envelope"}));
        EXPECT_EQ(both["kind"], c.kind);
        const nlohmann::json& records = both["records"];
        ASSERT_EQ(records.size(), live.size() + deleted.size());
        const nlohmann::ordered_json schema = RecordSchema::Document()["$defs"][c.kind];
        for (size_t i = 0; i < records.size(); ++i) {
            nlohmann::json record = records[i];
            for (const auto& item : record.items())
                EXPECT_TRUE(schema["properties"].contains(item.key())) << item.key();
            if (i >= live.size()) {
                EXPECT_EQ(record, deleted[i - live.size()]);
                continue;
            }
            // A live record as the plain dump writes it, marked live.
            EXPECT_EQ(record["deleted_from"], "");
            record.erase("deleted_from");
            EXPECT_EQ(record, live[i]);
        }
    }
    // The phone's own deletion dates, in the zone of the dump.
    const nlohmann::json roll =
        nlohmann::json::parse(Dump("camera-roll", "json", {"--deleted", "--tz", "Europe/Berlin"}));
    EXPECT_EQ(roll[0]["deleted_date"], "2023-03-08T21:26:40+01:00");
    EXPECT_FALSE(roll[0].contains("deleted_date_iso"));
    const nlohmann::json messages = nlohmann::json::parse(Dump("messages", "json", {"--deleted"}));
    EXPECT_EQ(messages[0]["message"][0]["text"], "Message 3");
    EXPECT_EQ(messages[0]["message"][0]["deleted_date"], "2023-03-08T20:35:00+00:00");
    EXPECT_EQ(messages[1]["message"][0]["text"], "Message 1");
    EXPECT_FALSE(messages[1]["message"][0].contains("deleted_date"));
}

TEST_P(CliDeleted, CsvEndsEachRowWithWhereAndWhenItWasDeleted) {
    std::vector<StrictCsvReader::Row> rows;
    std::string error;
    ASSERT_TRUE(StrictCsvReader::Read(Dump("messages", "csv", {"--with-deleted"}), &rows, &error))
        << error;
    ASSERT_GE(rows.size(), 2u);
    const size_t columns = rows[0].size();
    ASSERT_GE(columns, 2u);
    EXPECT_EQ(rows[0][columns - 2], "deleted_from");
    EXPECT_EQ(rows[0][columns - 1], "deleted_date");
    std::vector<std::string> marks;
    for (size_t i = 1; i < rows.size(); ++i) {
        marks.push_back(rows[i][6] + "|" + rows[i][columns - 2] + "|" + rows[i][columns - 1]);
    }
    EXPECT_EQ(marks,
              (std::vector<std::string>{"Message 0||", "Message 2||",
                                        "Message 3|recently-deleted|2023-03-08T20:35:00+00:00",
                                        "Message 1|free-space|"}));
    // The two options exclude each other; without them the columns are not there.
    ASSERT_TRUE(run_({"dump", Backup().Folder(), "messages", "--deleted", "--with-deleted"}));
    EXPECT_EQ(run_.status, 1);
    EXPECT_NE(run_.err.find("exclude each other"), std::string::npos) << run_.err;
    ASSERT_TRUE(StrictCsvReader::Read(Dump("messages", "csv"), &rows, &error)) << error;
    EXPECT_EQ(rows[0].size(), columns - 2);
}

TEST_P(CliDeleted, VcardAndIcalendarMarkDeletedItemsWithAPropertyOfTheirOwn) {
    std::vector<StrictVcardReader::Card> cards;
    std::string error;
    ASSERT_TRUE(
        StrictVcardReader::Read(Dump("contacts", "vcf", {"--with-deleted"}), &cards, &error))
        << error;
    std::vector<std::string> marks;
    for (const StrictVcardReader::Card& card : cards) {
        std::string name, from;
        for (const StrictVcardReader::Property& property : card) {
            if (property.name == "FN") name = property.value();
            if (property.name == "X-KELVANE-DELETED-FROM") from = property.value();
        }
        marks.push_back(name + "|" + from);
    }
    EXPECT_EQ(marks,
              (std::vector<std::string>{"Person1 Sample|", "Person2 Sample|", "Person4 Sample|",
                                        "Person3 Sample|free-space", "+491715550003|free-space"}));

    const std::string ics = Dump("calendar", "ics", {"--deleted"});
    icalcomponent* calendar = icalparser_parse_string(ics.c_str());
    ASSERT_NE(calendar, nullptr) << ics;
    std::vector<std::string> events;
    for (icalcomponent* event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
         event != nullptr;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        std::string from;
        for (icalproperty* property = icalcomponent_get_first_property(event, ICAL_X_PROPERTY);
             property != nullptr;
             property = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
            if (std::string(icalproperty_get_x_name(property)) == "X-KELVANE-DELETED-FROM")
                from = icalproperty_get_x(property);
        }
        events.push_back(std::string(icalcomponent_get_summary(event)) + "|" + from);
    }
    icalcomponent_free(calendar);
    EXPECT_EQ(events, std::vector<std::string>{"Event 1|free-space"});
}

TEST_P(CliDeleted, SummaryCountsTheLiveAndTheDeletedItems) {
    // The kinds the backup holds no database of end it with status 4, counted 0 and 0.
    ASSERT_TRUE(run_({"summary", Backup().Folder()}));
    ASSERT_EQ(run_.status, 4) << run_.err;
    const std::string text = run_.out;
    EXPECT_NE(text.find("calls\t4\t2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("messages\t1\t2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("camera-roll\t1\t1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("notes\t0\t0\n"), std::string::npos) << text;
    ASSERT_TRUE(run_({"summary", Backup().Folder(), "--json"}));
    const nlohmann::json summary = nlohmann::json::parse(run_.out);
    for (const auto& kind : summary["kinds"]) {
        const std::string line = kind["kind"].get<std::string>() + "\t" +
                                 std::to_string(kind["count"].get<int>()) + "\t" +
                                 std::to_string(kind["deleted"].get<int>()) + "\n";
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

TEST_P(CliDeleted, ExportWithDeletedRecoversTheDeletedItemsToo) {
    const std::string plain = work_.Path("plain");
    const std::string both = work_.Path("both");
    ASSERT_TRUE(run_({"export", Backup().Folder(), "--to", plain, "calls", "camera-roll", "-q"}));
    ASSERT_EQ(run_.status, 0) << run_.err;
    ASSERT_TRUE(run_({"export", Backup().Folder(), "--to", both, "calls", "camera-roll", "-q",
                      "--with-deleted"}));
    ASSERT_EQ(run_.status, 0) << run_.err;
    EXPECT_TRUE(fs::exists(plain + "/Camera Roll/IMG_0001.JPG"));
    EXPECT_FALSE(fs::exists(plain + "/Camera Roll/IMG_0002.JPG"));
    EXPECT_TRUE(fs::exists(both + "/Camera Roll/IMG_0002.JPG"));
    const std::string deletedCall = "+494030000";  // the numbers of calls 2 and 5
    EXPECT_EQ(fixture::ReadFile(plain + "/Call History.html").find(deletedCall + "01"),
              std::string::npos);
    EXPECT_NE(fixture::ReadFile(both + "/Call History.html").find(deletedCall + "01"),
              std::string::npos);
    EXPECT_NE(fixture::ReadFile(both + "/Call History.html").find(deletedCall + "04"),
              std::string::npos);
    // Only the report that holds deleted items has their column, saying where each lay.
    EXPECT_EQ(fixture::ReadFile(plain + "/Call History.html").find(">Deleted<"), std::string::npos);
    const std::string report = fixture::ReadFile(both + "/Call History.html");
    EXPECT_NE(report.find(">Deleted<"), std::string::npos);
    EXPECT_NE(report.find(">Free space<"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(BothManifests, CliDeleted, fixture::BothManifestKinds(),
                         fixture::ManifestKindName);
