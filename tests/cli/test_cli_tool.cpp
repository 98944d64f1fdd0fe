// The real kelvane-cli on fixture backups of both manifest kinds, without a display: the
// list and how BACKUP is named, every dump format read back and compared with the
// library's own lists, the export against the originals, and each exit status.

#include <gtest/gtest.h>
#include <libical/ical.h>
#include <plist/plist.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bridge/kind_table.h"
#include "cli/date_zone.h"
#include "cli/json_list_writer.h"
#include "cli/progress_reporter.h"
#include "cli/record_schema.h"
#include "cli_fixture_backup.h"
#include "cli_run.h"
#include "fixture/backup_builder.h"
#include "service/service.h"
#include "strict_csv_reader.h"
#include "strict_vcard_reader.h"

namespace fs = std::filesystem;

namespace {

using fixture::ManifestKind;

struct TreeFree {
    void operator()(void* tree) const { plist_free(static_cast<plist_t>(tree)); }
};
using Tree = std::unique_ptr<void, TreeFree>;

std::string StringOf(plist_t node) {
    char* value = nullptr;
    if (node != nullptr && plist_get_node_type(node) == PLIST_STRING)
        plist_get_string_val(node, &value);
    std::string text = value != nullptr ? value : "";
    free(value);
    return text;
}

// A scalar node as the CSV and vCard readers see it: text as it is, numbers in decimal.
std::string ScalarText(plist_t node) {
    if (node == nullptr) return "";
    // Arrays inside an item (a message's reactions or attachments) are JSON in their cell.
    if (plist_get_node_type(node) == PLIST_ARRAY) return JsonListWriter::FromPlist(node).dump();
    if (plist_get_node_type(node) == PLIST_UINT) {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return std::to_string(value);
    }
    return StringOf(node);
}

bool IsIsoCompanion(const std::string& key) {
    return key.size() > 4 && key.compare(key.size() - 4, 4, "_iso") == 0;
}

// The list as JSON and CSV give it: each date key K holds its companion K_iso's text in
// the zone of the run, and the companions go.
void AsDumped(plist_t node) {
    const plist_type type = node != nullptr ? plist_get_node_type(node) : PLIST_NONE;
    if (type == PLIST_ARRAY) {
        for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
            AsDumped(plist_array_get_item(node, i));
        return;
    }
    if (type != PLIST_DICT) return;
    std::vector<std::string> keys;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(node, &iter);
    for (char* key = nullptr;; free(key)) {
        plist_t value = nullptr;
        plist_dict_next_item(node, iter, &key, &value);
        if (key == nullptr) break;
        keys.push_back(key);
        AsDumped(value);
    }
    free(iter);
    const DateZone zone(false, "");
    for (const std::string& key : keys) {
        if (!IsIsoCompanion(key)) continue;
        const std::string date = key.substr(0, key.size() - 4);
        plist_dict_set_item(
            node, date.c_str(),
            plist_new_string(zone.Text(StringOf(plist_dict_get_item(node, key.c_str()))).c_str()));
        plist_dict_remove_item(node, key.c_str());
    }
}

// The library's lists of one backup, read in this process through the service table.
class LibraryLists {
  public:
    explicit LibraryLists(const std::string& folder) : service_(CreateDataRecoveryService()) {
        device_ = service_->GetBackupDeviceListAt(folder.c_str());
        if (device_ != nullptr) service_->AnalyzeBackup(device_);
    }
    ~LibraryLists() {
        service_->FreeBackupDevice(device_);
        FreeiDeviceBackupService(service_);
    }
    Tree List(iDeviceContentType type) const {
        return Tree(device_ != nullptr ? service_->GetContentList(device_, type) : nullptr);
    }
    // The list with its dates as the dumps write them.
    Tree Dumped(iDeviceContentType type) const {
        Tree list = List(type);
        AsDumped(static_cast<plist_t>(list.get()));
        return list;
    }
    // The same in the records' JSON shape.
    Tree DumpedJson(iDeviceContentType type) const {
        Tree list = Dumped(type);
        for (size_t i = 0; i < Size(list); ++i)
            RecordSchema::Normalize(*KindTable::Find(type), At(list, i));
        return list;
    }
    static size_t Size(const Tree& list) {
        plist_t node = static_cast<plist_t>(list.get());
        return node != nullptr && plist_get_node_type(node) == PLIST_ARRAY
                   ? plist_array_get_size(node)
                   : 0;
    }
    static plist_t At(const Tree& list, size_t i) {
        return plist_array_get_item(static_cast<plist_t>(list.get()), static_cast<uint32_t>(i));
    }

  private:
    DataRecoveryService* service_;
    BackupDevice* device_ = nullptr;
};

// JSON compared with the plist node it came from, type by type.
void ExpectSame(const nlohmann::json& json, plist_t node, const std::string& where) {
    switch (plist_get_node_type(node)) {
        case PLIST_STRING:
            EXPECT_EQ(json, StringOf(node)) << where;
            break;
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            EXPECT_EQ(json, value) << where;
            break;
        }
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            EXPECT_EQ(json, value != 0) << where;
            break;
        }
        case PLIST_ARRAY: {
            ASSERT_TRUE(json.is_array()) << where;
            ASSERT_EQ(json.size(), plist_array_get_size(node)) << where;
            for (uint32_t i = 0; i < json.size(); ++i)
                ExpectSame(json[i], plist_array_get_item(node, i),
                           where + "[" + std::to_string(i) + "]");
            break;
        }
        case PLIST_DICT: {
            ASSERT_TRUE(json.is_object()) << where;
            EXPECT_EQ(json.size(), plist_dict_get_size(node)) << where;
            for (const auto& item : json.items()) {
                plist_t value = plist_dict_get_item(node, item.key().c_str());
                ASSERT_NE(value, nullptr) << where << "." << item.key();
                ExpectSame(item.value(), value, where + "." + item.key());
            }
            break;
        }
        default:
            ADD_FAILURE() << where << ": a node type the lists do not use";
    }
}

// Every record of a dump against its kind's definition in the schema: each required key
// present, none undeclared, every value of its declared type, items checked likewise.
void ExpectMatchesSchema(const nlohmann::json& records, const nlohmann::ordered_json& definition,
                         const std::string& where) {
    ASSERT_TRUE(records.is_array()) << where;
    for (const auto& record : records) {
        ASSERT_TRUE(record.is_object()) << where;
        if (definition.contains("required")) {
            for (const auto& key : definition["required"])
                EXPECT_TRUE(record.contains(key.get<std::string>())) << where << "." << key;
        }
        for (const auto& item : record.items()) {
            if (definition.contains("additionalProperties") &&
                definition["additionalProperties"].is_object()) {
                EXPECT_TRUE(item.value().is_string()) << where << "." << item.key();
                continue;
            }
            ASSERT_TRUE(definition["properties"].contains(item.key()))
                << where << "." << item.key();
            const auto& type = definition["properties"][item.key()];
            const std::string name = type["type"];
            const std::string at = where + "." + item.key();
            if (name == "string") {
                EXPECT_TRUE(item.value().is_string()) << at;
            } else if (name == "boolean") {
                EXPECT_TRUE(item.value().is_boolean()) << at;
            } else if (name == "integer") {
                EXPECT_TRUE(item.value().is_number_unsigned()) << at;
            } else if (name == "array") {
                ASSERT_TRUE(item.value().is_array()) << at;
                ExpectMatchesSchema(item.value(), type["items"], at);
            }
        }
    }
}

// The instant of the library's "YYYY-MM-DDThh:mm:ssZ".
time_t UtcInstant(const std::string& text) {
    struct tm parts = {};
    sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
           &parts.tm_hour, &parts.tm_min, &parts.tm_sec);
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    return timegm(&parts);
}

std::multiset<std::string> FileContents(const std::vector<std::string>& paths) {
    std::multiset<std::string> contents;
    for (const std::string& path : paths) contents.insert(fixture::ReadFile(path));
    return contents;
}

// Two backups of each manifest kind's content under one root, one of them protected.
class CliTool : public ::testing::TestWithParam<ManifestKind> {
  protected:
    static void SetUpTestSuite() {
        tmp_ = new fixture::TempDir;
        ASSERT_TRUE(fixture::MakeDirs(tmp_->Path("home")));
        ASSERT_TRUE(
            CliFixtureBackup::Write(Root() + "/newer", ManifestKind::Db, "Ann's \"work\" phone"));
        ASSERT_TRUE(
            CliFixtureBackup::Write(Root() + "/older", ManifestKind::Mbdb, "Jonas' iPhone, 6"));
        ASSERT_TRUE(CliFixtureBackup::Write(tmp_->Path("locked-root") + "/locked", ManifestKind::Db,
                                            "Locked", true));
    }
    static void TearDownTestSuite() {
        delete tmp_;
        tmp_ = nullptr;
    }

    CliTool() : run_(tmp_->Path("home"), work_.path()) {}

    static std::string Root() { return tmp_->Path("root"); }
    static std::string Name() { return GetParam() == ManifestKind::Db ? "newer" : "older"; }
    static std::string Folder() { return Root() + "/" + Name(); }

    // Runs a command on this test's backup (named by folder name, within --root).
    bool Dump(const std::string& kind, const std::string& format,
              std::vector<std::string> more = {}) {
        std::vector<std::string> arguments = {"dump", Name(),     kind,  "--root",
                                              Root(), "--format", format};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return run_(arguments);
    }

    static fixture::TempDir* tmp_;
    fixture::TempDir work_;
    CliRun run_;
};

fixture::TempDir* CliTool::tmp_ = nullptr;

}  // namespace

TEST_P(CliTool, JsonOfEveryKindIsTheLibrarysList) {
    LibraryLists library(Folder());
    for (const KindDescriptor& kind : KindTable::All()) {
        ASSERT_TRUE(Dump(kind.commandName, "json"));
        EXPECT_EQ(run_.status, 0) << kind.commandName << ": " << run_.err;
        EXPECT_EQ(run_.err, "");
        const nlohmann::json parsed = nlohmann::json::parse(run_.out);
        const Tree list = library.DumpedJson(kind.type);
        ExpectMatchesSchema(parsed, RecordSchema::Document()["$defs"][kind.commandName],
                            kind.commandName);
        ASSERT_TRUE(parsed.is_array());
        ASSERT_EQ(parsed.size(), LibraryLists::Size(list)) << kind.commandName;
        for (size_t i = 0; i < parsed.size(); ++i)
            ExpectSame(parsed[i], LibraryLists::At(list, i),
                       std::string(kind.commandName) + "[" + std::to_string(i) + "]");
    }
    // Something of every kind is there to compare.
    EXPECT_GT(LibraryLists::Size(library.List(CT_SAFARI)), 0u);
    EXPECT_GT(LibraryLists::Size(library.List(CT_SMS_ATTACHMENT)), 0u);
    EXPECT_GT(LibraryLists::Size(library.List(CT_REMINDER)), 0u);
}

// A cell as the CSV writer guards it: a spreadsheet would run a leading =, +, -, @, tab or
// carriage return as a formula.
std::string Guarded(const std::string& cell) {
    return !cell.empty() && std::string("=+-@\t\r").find(cell[0]) != std::string::npos ? "'" + cell
                                                                                       : cell;
}

TEST_P(CliTool, CsvHasTheKindsKeysAndOneRowPerRecordOrMessage) {
    LibraryLists library(Folder());
    for (const KindDescriptor& kind : KindTable::All()) {
        for (bool raw : {false, true}) {
            ASSERT_TRUE(
                Dump(kind.commandName, "csv",
                     raw ? std::vector<std::string>{"--csv-raw"} : std::vector<std::string>{}));
            ASSERT_EQ(run_.status, 0) << run_.err;
            std::vector<StrictCsvReader::Row> rows;
            std::string error;
            ASSERT_TRUE(StrictCsvReader::Read(run_.out, &rows, &error))
                << kind.commandName << ": " << error;
            ASSERT_FALSE(rows.empty());
            const Tree list = library.Dumped(kind.type);
            std::vector<StrictCsvReader::Row> expected;
            for (size_t i = 0; i < LibraryLists::Size(list); ++i) {
                plist_t dict = LibraryLists::At(list, i);
                StrictCsvReader::Row row;
                plist_t items = nullptr;
                for (size_t k = 0; k < kind.keyCount; ++k) {
                    const KindKey& key = kind.keys[k];
                    // The dates hold their texts; the labelled values are in "properties".
                    if (key.name != nullptr &&
                        (IsIsoCompanion(key.name) || std::string(key.name) == "property_details"))
                        continue;
                    plist_t node = plist_dict_get_item(dict, key.name);
                    if (key.type != PLIST_ARRAY) {
                        row.push_back(ScalarText(node));
                    } else if (key.elements[0].name != nullptr) {
                        items = node;
                    } else {
                        std::string cell;
                        for (uint32_t p = 0; node != nullptr && p < plist_array_get_size(node);
                             ++p) {
                            plist_t pair = plist_array_get_item(node, p);
                            plist_dict_iter iter = nullptr;
                            plist_dict_new_iter(pair, &iter);
                            char* label = nullptr;
                            plist_t value = nullptr;
                            plist_dict_next_item(pair, iter, &label, &value);
                            cell += (cell.empty() ? "" : "\n") + std::string(label) + ": " +
                                    StringOf(value);
                            free(label);
                            free(iter);
                        }
                        row.push_back(cell);
                    }
                }
                if (items == nullptr) {
                    expected.push_back(row);
                    continue;
                }
                for (uint32_t m = 0; m < plist_array_get_size(items); ++m) {
                    StrictCsvReader::Row line = row;
                    const KindKey* list_key = nullptr;
                    for (size_t k = 0; k < kind.keyCount; ++k)
                        if (kind.keys[k].type == PLIST_ARRAY) list_key = &kind.keys[k];
                    for (size_t e = 0; e < list_key->elementCount; ++e)
                        if (!IsIsoCompanion(list_key->elements[e].name))
                            line.push_back(ScalarText(plist_dict_get_item(
                                plist_array_get_item(items, m), list_key->elements[e].name)));
                    expected.push_back(line);
                }
            }
            if (!raw) {
                for (StrictCsvReader::Row& row : expected) {
                    for (std::string& cell : row) cell = Guarded(cell);
                }
            }
            EXPECT_EQ(std::vector<StrictCsvReader::Row>(rows.begin() + 1, rows.end()), expected)
                << kind.commandName << (raw ? " --csv-raw" : "");
        }
    }
    // Messages: one row per message, led by its conversation's id, phone and name.
    ASSERT_TRUE(Dump("messages", "csv"));
    std::vector<StrictCsvReader::Row> rows;
    std::string error;
    ASSERT_TRUE(StrictCsvReader::Read(run_.out, &rows, &error));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(rows[0].begin(), rows[0].begin() + 3),
              (std::vector<std::string>{"id", "phone", "another"}));
    const size_t text = std::find(rows[0].begin(), rows[0].end(), "text") - rows[0].begin();
    ASSERT_LT(text, rows[1].size());
    EXPECT_EQ(rows[1][text], "Hi, \"Ann\"; see you at 8?\nBring the map.");
}

TEST_P(CliTool, VcardKeepsEveryContactAndEveryLabelledValue) {
    LibraryLists library(Folder());
    const Tree list = library.List(CT_CONTACT);
    ASSERT_TRUE(Dump("contacts", "vcf"));
    ASSERT_EQ(run_.status, 0) << run_.err;
    std::vector<StrictVcardReader::Card> cards;
    std::string error;
    ASSERT_TRUE(StrictVcardReader::Read(run_.out, &cards, &error)) << error;
    ASSERT_EQ(cards.size(), LibraryLists::Size(list));
    for (size_t i = 0; i < cards.size(); ++i) {
        plist_t person = LibraryLists::At(list, i);
        const StrictVcardReader::Card& card = cards[i];
        auto find = [&](const std::string& name) {
            return std::find_if(
                card.begin(), card.end(),
                [&](const StrictVcardReader::Property& p) { return p.name == name; });
        };
        ASSERT_NE(find("FN"), card.end());
        ASSERT_NE(find("N"), card.end());
        const std::string name = StringOf(plist_dict_get_item(person, "name"));
        const std::string organization = StringOf(plist_dict_get_item(person, "organization"));
        // FN: the name, else the organization (person 4 has only one).
        const bool blank = name.find_first_not_of(' ') == std::string::npos;
        if (!blank) {
            EXPECT_EQ(find("FN")->value(), name);
        } else if (!organization.empty()) {
            EXPECT_EQ(find("FN")->value(), organization);
        }
        EXPECT_EQ(find("N")->components[0], StringOf(plist_dict_get_item(person, "lastName")));
        EXPECT_EQ(find("N")->components[1], StringOf(plist_dict_get_item(person, "firstName")));
        const std::string note = StringOf(plist_dict_get_item(person, "note"));
        if (!note.empty()) {
            EXPECT_EQ(find("NOTE")->value(), note);
        }
        if (!organization.empty()) {
            EXPECT_EQ(find("ORG")->components[0], organization);
            EXPECT_EQ(find("ORG")->components[1],
                      StringOf(plist_dict_get_item(person, "department")));
        }
        const std::string birthday = StringOf(plist_dict_get_item(person, "birthday_iso"));
        if (!birthday.empty()) {
            ASSERT_NE(find("BDAY"), card.end());
            EXPECT_EQ(find("BDAY")->value(),
                      birthday.substr(0, 4) + birthday.substr(5, 2) + birthday.substr(8, 2));
        }
        // Every value in order under the property of its kind in the store, an address's
        // parts as one ADR.
        std::vector<std::pair<std::string, std::string>> values;
        for (const StrictVcardReader::Property& p : card) {
            if (p.name == "TEL" || p.name == "EMAIL" || p.name == "URL" || p.name == "ADR")
                values.emplace_back(
                    p.name, p.name == "ADR" ? p.components[2] + "|" + p.components[3] : p.value());
        }
        std::vector<std::pair<std::string, std::string>> expected;
        plist_t properties = plist_dict_get_item(person, "properties");
        plist_t details = plist_dict_get_item(person, "property_details");
        ASSERT_EQ(plist_array_get_size(details), plist_array_get_size(properties));
        std::string street, city;
        for (uint32_t p = 0; p < plist_array_get_size(properties); ++p) {
            plist_t pair = plist_array_get_item(properties, p);
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(pair, &iter);
            char* label = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(pair, iter, &label, &value);
            free(label);
            free(iter);
            const std::string kind =
                StringOf(plist_dict_get_item(plist_array_get_item(details, p), "kind"));
            const std::string part =
                StringOf(plist_dict_get_item(plist_array_get_item(details, p), "part"));
            const std::string text = StringOf(value);
            if (kind == "address") {
                if (part == "Street") street = text.substr(7);
                if (part == "City") city = text.substr(5);
                continue;
            }
            expected.emplace_back(kind == "phone"   ? "TEL"
                                  : kind == "email" ? "EMAIL"
                                                    : "URL",
                                  text);
        }
        if (!street.empty()) expected.emplace_back("ADR", street + "|" + city);
        EXPECT_EQ(values, expected);
        if (i == 0) {
            // Letters in a number and an e-mail without a label keep their kind.
            EXPECT_NE(std::find(values.begin(), values.end(),
                                std::make_pair(std::string("TEL"), std::string("1-800-MY-APPLE"))),
                      values.end());
            EXPECT_NE(
                std::find(values.begin(), values.end(),
                          std::make_pair(std::string("EMAIL"), std::string("ann@example.org"))),
                values.end());
            // A label vCard has a word for becomes TYPE, another stays X-ABLABEL.
            EXPECT_EQ(find("TEL")->parameters.front(),
                      std::make_pair(std::string("TYPE"), std::string("cell")));
            EXPECT_EQ(find("URL")->parameters.front(),
                      std::make_pair(std::string("X-ABLABEL"), std::string("Homepage")));
            EXPECT_EQ(find("EMAIL")->parameters.front(),
                      std::make_pair(std::string("TYPE"), std::string("home")));
        }
    }
}

TEST_P(CliTool, IcalendarHoldsEveryEventAndReminder) {
    LibraryLists library(Folder());
    for (iDeviceContentType type : {CT_CALENDAR, CT_REMINDER}) {
        const KindDescriptor& kind = *KindTable::Find(type);
        const Tree list = library.List(type);
        ASSERT_TRUE(Dump(kind.commandName, "ics"));
        ASSERT_EQ(run_.status, 0) << run_.err;
        icalcomponent* calendar = icalparser_parse_string(run_.out.c_str());
        ASSERT_NE(calendar, nullptr);
        EXPECT_EQ(icalcomponent_count_errors(calendar), 0);
        const icalcomponent_kind wanted =
            type == CT_CALENDAR ? ICAL_VEVENT_COMPONENT : ICAL_VTODO_COMPONENT;
        size_t i = 0;
        std::set<std::string> uids;
        for (icalcomponent* c = icalcomponent_get_first_component(calendar, wanted); c != nullptr;
             c = icalcomponent_get_next_component(calendar, wanted), ++i) {
            ASSERT_LT(i, LibraryLists::Size(list));
            plist_t item = LibraryLists::At(list, i);
            EXPECT_EQ(icalcomponent_get_summary(c), StringOf(plist_dict_get_item(item, "title")));
            const std::string location = StringOf(plist_dict_get_item(item, "location"));
            if (!location.empty()) {
                EXPECT_EQ(icalcomponent_get_location(c), location);
            }
            // Events start, reminders are due; each at the library's instant, or on its day.
            const icaltimetype start =
                type == CT_CALENDAR ? icalcomponent_get_dtstart(c) : icalcomponent_get_due(c);
            const std::string iso = StringOf(plist_dict_get_item(item, "start_date_iso"));
            if (StringOf(plist_dict_get_item(item, "all_day")) == "YES") {
                EXPECT_TRUE(start.is_date);
                char day[16];
                std::snprintf(day, sizeof day, "%04d-%02d-%02d", start.year, start.month,
                              start.day);
                EXPECT_EQ(day, iso);
            } else if (!iso.empty() && iso.back() == 'Z') {
                EXPECT_EQ(icaltime_as_timet_with_zone(start, start.zone != nullptr
                                                                 ? start.zone
                                                                 : icaltimezone_get_utc_timezone()),
                          UtcInstant(iso));
            }
            uids.insert(icalcomponent_get_uid(c));
            EXPECT_NE(std::string(icalcomponent_get_uid(c))
                          .find(StringOf(plist_dict_get_item(item, "item_id"))),
                      std::string::npos);
            if (type == CT_REMINDER) {
                EXPECT_EQ(icalcomponent_get_status(c) == ICAL_STATUS_COMPLETED,
                          StringOf(plist_dict_get_item(item, "status")) == "Completed");
            }
        }
        EXPECT_EQ(i, LibraryLists::Size(list));
        EXPECT_EQ(uids.size(), i);  // one UID each
        icalcomponent_free(calendar);
    }
}

TEST_P(CliTool, ExportWritesTheReportsAndCopiesEqualToTheOriginals) {
    LibraryLists library(Folder());
    const std::string out = work_.Path("recovered");
    ASSERT_TRUE(run_({"export", Folder(), "--to", out, "--quiet"}));
    ASSERT_EQ(run_.status, 0) << run_.err;
    for (const char* report : {"Contacts.html", "Call History.html", "Messages.html", "Notes.html",
                               "Calendar.html", "Reminders.html"}) {
        const std::string html = fixture::ReadFile(out + "/" + report);
        EXPECT_NE(html.find("<td>"), std::string::npos) << report;
    }
    EXPECT_NE(fixture::ReadFile(out + "/Contacts.html").find("Schneider &amp; Söhne; Bau"),
              std::string::npos);
    // Every media item's copy equals its file in the backup, the same names kept apart.
    std::vector<std::string> sources;
    for (iDeviceContentType type : {CT_SMS_ATTACHMENT, CT_VOICE_MEMO, CT_CAMERA_ROLL, CT_PHOTO}) {
        const Tree list = library.List(type);
        for (size_t i = 0; i < LibraryLists::Size(list); ++i)
            sources.push_back(StringOf(plist_dict_get_item(LibraryLists::At(list, i), "path")));
    }
    // Each kind's copies lie in a folder of their own, under their device names.
    std::vector<std::string> copies;
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && entry.path().extension() != ".html" &&
            name.rfind("manifest.", 0) != 0) {
            copies.push_back(entry.path().string());
        }
    }
    EXPECT_EQ(copies.size(), sources.size());
    EXPECT_EQ(FileContents(copies), FileContents(sources));
    EXPECT_TRUE(fs::exists(out + "/Camera Roll/IMG_0001.JPG"));
    EXPECT_TRUE(fs::exists(out + "/Camera Roll/IMG_0001(1).JPG"));
    EXPECT_TRUE(fs::exists(out + "/Voice Memos/20241103 184512.m4a"));
    // An attachment lies in its conversation's folder and carries the time its message was
    // sent (600000200 s after 2001), not its manifest record's.
    const std::string sent = out + "/Attachments/王芳/Zoë, \"beach\".jpeg";
    EXPECT_TRUE(fs::exists(sent));
    struct stat info = {};
    EXPECT_EQ(stat(sent.c_str(), &info), 0);
    EXPECT_EQ(info.st_mtime, 978307200 + 600000200);

    // The manifest names every copy, and its hashes are those sha256sum finds.
    const nlohmann::json manifest =
        nlohmann::json::parse(fixture::ReadFile(out + "/manifest.json"));
    EXPECT_EQ(manifest["files"].size(), copies.size());
    size_t reports = 0;  // one per kind the backup holds
    for (const auto& entry : fs::directory_iterator(out))
        reports += entry.path().extension() == ".html";
    EXPECT_GE(reports, 6u);
    EXPECT_EQ(manifest["reports"].size(), reports);
    for (const nlohmann::json& copy : manifest["files"]) {
        EXPECT_FALSE(std::string(copy["file_id"]).empty()) << copy.dump();
        EXPECT_FALSE(std::string(copy["domain"]).empty()) << copy.dump();
        EXPECT_EQ(copy["size"], fs::file_size(out + "/" + std::string(copy["name"])));
    }
    const std::string check = "cd '" + out + "' && sha256sum --quiet -c manifest.sha256 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> sums(popen(check.c_str(), "r"), &pclose);
    ASSERT_TRUE(sums);
    char line[512];
    std::string said;
    while (fgets(line, sizeof line, sums.get()) != nullptr) said += line;
    EXPECT_EQ(pclose(sums.release()), 0) << said;

    // Again: what is there with the same bytes is not copied a second time.
    const std::string first = fixture::ReadFile(out + "/Camera Roll/IMG_0001.JPG");
    ASSERT_TRUE(run_({"export", Folder(), "--to", out, "camera-roll"}));
    EXPECT_EQ(run_.status, 0);
    EXPECT_FALSE(fs::exists(out + "/Camera Roll/IMG_0001(2).JPG"));
    EXPECT_EQ(fixture::ReadFile(out + "/Camera Roll/IMG_0001.JPG"), first);
    size_t again = 0;
    for (const auto& entry : fs::recursive_directory_iterator(out))
        again += entry.is_regular_file();
    EXPECT_EQ(again, copies.size() + reports + 3);
}

INSTANTIATE_TEST_SUITE_P(BothManifests, CliTool,
                         ::testing::Values(ManifestKind::Db, ManifestKind::Mbdb),
                         [](const ::testing::TestParamInfo<ManifestKind>& info) {
                             return info.param == ManifestKind::Db ? std::string("ManifestDb")
                                                                   : std::string("Mbdb");
                         });
