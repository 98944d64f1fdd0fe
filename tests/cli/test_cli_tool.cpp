// The real kelvane-cli on fixture backups of both manifest kinds, without a display: the
// list and how BACKUP is named, every dump format read back and compared with the
// library's own lists, the export against the originals, and each exit status.

#include <gtest/gtest.h>
#include <libical/ical.h>
#include <plist/plist.h>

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
#include "cli/json_list_writer.h"
#include "cli/progress_reporter.h"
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

// The instant of the library's local-time text.
time_t LocalInstant(const std::string& text) {
    struct tm local = {};
    sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &local.tm_year, &local.tm_mon, &local.tm_mday,
           &local.tm_hour, &local.tm_min, &local.tm_sec);
    local.tm_year -= 1900;
    local.tm_mon -= 1;
    local.tm_isdst = -1;
    return mktime(&local);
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
    bool Dump(const std::string& kind, const std::string& format) {
        return run_({"dump", Name(), kind, "--root", Root(), "--format", format});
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
        const Tree list = library.List(kind.type);
        ASSERT_TRUE(parsed.is_array());
        ASSERT_EQ(parsed.size(), LibraryLists::Size(list)) << kind.commandName;
        for (size_t i = 0; i < parsed.size(); ++i)
            ExpectSame(parsed[i], LibraryLists::At(list, i),
                       std::string(kind.commandName) + "[" + std::to_string(i) + "]");
    }
    // Something of every kind but Safari is there to compare.
    EXPECT_GT(LibraryLists::Size(library.List(CT_SMS_ATTACHMENT)), 0u);
    EXPECT_GT(LibraryLists::Size(library.List(CT_REMINDER)), 0u);
}

TEST_P(CliTool, CsvHasTheKindsKeysAndOneRowPerRecordOrMessage) {
    LibraryLists library(Folder());
    for (const KindDescriptor& kind : KindTable::All()) {
        ASSERT_TRUE(Dump(kind.commandName, "csv"));
        ASSERT_EQ(run_.status, 0) << run_.err;
        std::vector<StrictCsvReader::Row> rows;
        std::string error;
        ASSERT_TRUE(StrictCsvReader::Read(run_.out, &rows, &error))
            << kind.commandName << ": " << error;
        ASSERT_FALSE(rows.empty());
        const Tree list = library.List(kind.type);
        std::vector<StrictCsvReader::Row> expected;
        for (size_t i = 0; i < LibraryLists::Size(list); ++i) {
            plist_t dict = LibraryLists::At(list, i);
            StrictCsvReader::Row row;
            plist_t items = nullptr;
            for (size_t k = 0; k < kind.keyCount; ++k) {
                const KindKey& key = kind.keys[k];
                plist_t node = plist_dict_get_item(dict, key.name);
                if (key.type != PLIST_ARRAY) {
                    row.push_back(ScalarText(node));
                } else if (key.elements[0].name != nullptr) {
                    items = node;
                } else {
                    std::string cell;
                    for (uint32_t p = 0; node != nullptr && p < plist_array_get_size(node); ++p) {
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
                    line.push_back(ScalarText(plist_dict_get_item(plist_array_get_item(items, m),
                                                                  list_key->elements[e].name)));
                expected.push_back(line);
            }
        }
        EXPECT_EQ(std::vector<StrictCsvReader::Row>(rows.begin() + 1, rows.end()), expected)
            << kind.commandName;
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
        EXPECT_EQ(find("FN")->value(), StringOf(plist_dict_get_item(person, "name")));
        const std::string note = StringOf(plist_dict_get_item(person, "note"));
        if (!note.empty()) {
            EXPECT_EQ(find("NOTE")->value(), note);
        }
        const std::string organization = StringOf(plist_dict_get_item(person, "organization"));
        if (!organization.empty()) {
            EXPECT_EQ(find("ORG")->components[0], organization);
            EXPECT_EQ(find("ORG")->components[1],
                      StringOf(plist_dict_get_item(person, "department")));
        }
        // Every (label, value) pair in order, repeated labels included.
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const StrictVcardReader::Property& p : card) {
            for (const auto& parameter : p.parameters)
                if (parameter.first == "X-LABEL") pairs.emplace_back(parameter.second, p.value());
        }
        std::vector<std::pair<std::string, std::string>> expected;
        plist_t properties = plist_dict_get_item(person, "properties");
        for (uint32_t p = 0; p < plist_array_get_size(properties); ++p) {
            plist_t pair = plist_array_get_item(properties, p);
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(pair, &iter);
            char* label = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(pair, iter, &label, &value);
            expected.emplace_back(label, StringOf(value));
            free(label);
            free(iter);
        }
        EXPECT_EQ(pairs, expected);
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
        for (icalcomponent* c = icalcomponent_get_first_component(calendar, wanted); c != nullptr;
             c = icalcomponent_get_next_component(calendar, wanted), ++i) {
            ASSERT_LT(i, LibraryLists::Size(list));
            plist_t item = LibraryLists::At(list, i);
            EXPECT_EQ(icalcomponent_get_summary(c), StringOf(plist_dict_get_item(item, "title")));
            const std::string location = StringOf(plist_dict_get_item(item, "location"));
            if (!location.empty()) {
                EXPECT_EQ(icalcomponent_get_location(c), location);
            }
            const icaltimetype start = icalcomponent_get_dtstart(c);
            if (StringOf(plist_dict_get_item(item, "all_day")) == "YES") {
                EXPECT_TRUE(start.is_date);
            } else {
                EXPECT_EQ(icaltime_as_timet(start),
                          LocalInstant(StringOf(plist_dict_get_item(item, "start_date"))));
            }
            if (type == CT_REMINDER) {
                EXPECT_EQ(icalcomponent_get_status(c) == ICAL_STATUS_COMPLETED,
                          StringOf(plist_dict_get_item(item, "status")) == "Completed");
            }
        }
        EXPECT_EQ(i, LibraryLists::Size(list));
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

    // The manifest names every copy, and its hashes are those sha256sum finds.
    const nlohmann::json manifest =
        nlohmann::json::parse(fixture::ReadFile(out + "/manifest.json"));
    EXPECT_EQ(manifest["files"].size(), copies.size());
    EXPECT_EQ(manifest["reports"].size(), 6u);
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
    EXPECT_EQ(again, copies.size() + 6 + 3);
}

INSTANTIATE_TEST_SUITE_P(BothManifests, CliTool,
                         ::testing::Values(ManifestKind::Db, ManifestKind::Mbdb),
                         [](const ::testing::TestParamInfo<ManifestKind>& info) {
                             return info.param == ManifestKind::Db ? std::string("ManifestDb")
                                                                   : std::string("Mbdb");
                         });
