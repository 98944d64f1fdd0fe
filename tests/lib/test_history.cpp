// Safari extractor against History.plist, History.db and Bookmarks.db files built by the
// tests: order of the sources per manifest kind, entry shapes, dates, skipped bookmarks,
// and files of the wrong shape.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <ctime>
#include <string>
#include <vector>

#include "base/quarn_handles.h"
#include "fixture/address_book_fixture.h"
#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "fixture/content_list_helpers.h"
#include "fixture/safari_fixture.h"
#include "kinds/history.h"

namespace {

using fixture::BookmarksFixture;
using fixture::ManifestKind;
using fixture::PlistFormat;
using fixture::SafariHistoryDbFixture;
using fixture::SafariHistoryPlist;

const char kHistoryPlist[] = "Library/Safari/History.plist";
const char kHistoryDb[] = "Library/Safari/History.db";
const char kBookmarks[] = "Library/Safari/Bookmarks.db";
const char kZone[] = "CET-1CEST,M3.5.0,M10.5.0/3";

// One dictionary as "key=value" texts in stored order; unsigned values as numbers.
std::vector<std::string> Items(plist_t dict) {
    std::vector<std::string> items;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(dict, &iter);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(dict, iter, &key, &value);
        if (value == nullptr) break;
        std::string text;
        if (plist_get_node_type(value) == PLIST_STRING) {
            char* s = nullptr;
            plist_get_string_val(value, &s);
            text = s;
            free(s);
        } else if (plist_get_node_type(value) == PLIST_UINT) {
            uint64_t n = 0;
            plist_get_uint_val(value, &n);
            text = "#" + std::to_string(n);
        } else {
            text = "<other>";
        }
        items.push_back(std::string(key) + "=" + text);
        free(key);
    }
    free(iter);
    return items;
}

std::vector<std::vector<std::string>> Entries(plist_t list) {
    std::vector<std::vector<std::string>> entries;
    EXPECT_EQ(plist_get_node_type(list), PLIST_ARRAY);
    for (uint32_t i = 0; i < plist_array_get_size(list); ++i) {
        entries.push_back(Items(plist_array_get_item(list, i)));
    }
    return entries;
}

class HistoryTest : public ::testing::Test {
  protected:
    HistoryTest() : zone_(kZone) {}

    void AddBytes(fixture::BackupBuilder& builder, const char* path, const std::string& bytes) {
        builder.AddFile("HomeDomain", path, bytes);
    }
    void AddDatabase(fixture::BackupBuilder& builder, const char* path, const std::string& sql) {
        std::string file = tmp_.Path(std::to_string(++files_) + ".db");
        ASSERT_TRUE(fixture::WriteSqliteDatabase(file, sql));
        builder.AddFileFromDisk("HomeDomain", path, file);
    }

    std::vector<std::vector<std::string>> Read(fixture::BackupBuilder& builder) {
        EXPECT_TRUE(builder.Write());
        device_ = fixture::AnalyzedDevice(builder);
        PlistPtr list(device_->history->FindContent(device_.get(), 0));
        EXPECT_NE(list, nullptr);
        return list ? Entries(list.get()) : std::vector<std::vector<std::string>>{};
    }

    fixture::ScopedTimeZone zone_;
    fixture::TempDir tmp_;
    fixture::DevicePtr device_;
    int files_ = 0;
};

SafariHistoryPlist SamplePlist() {
    SafariHistoryPlist plist;
    plist.AddEntry("https://example.org/", "Example", "400000000.0", 3);
    plist.AddEntry("https://only.example/", nullptr, nullptr, std::nullopt);
    return plist;
}

const std::vector<std::string> kFirstPlistEntry = {"url=https://example.org/",
                                                   "type=history",
                                                   "title=Example",
                                                   "lastVisitedDate=2013-09-04 17:06:40",
                                                   "lastVisitedDate_iso=2013-09-04T15:06:40Z",
                                                   "visitCount=#3"};
const std::vector<std::string> kAddressOnly = {"url=https://only.example/", "type=history"};

TEST_F(HistoryTest, ManifestDbListsVisitsThenBookmarks) {
    fixture::BackupBuilder builder(tmp_.Path("backup"), ManifestKind::Db);
    BookmarksFixture bookmarks;
    bookmarks.AddBookmark("Saved", "https://saved.example/", 507654321.5);
    AddDatabase(builder, kBookmarks, bookmarks.Sql());
    SafariHistoryDbFixture history;
    int64_t page = history.AddItem("https://news.example/", 5);
    history.AddVisit(page, "News", 507654321.0);
    history.AddVisit(page, nullptr, 400000000.0);
    AddDatabase(builder, kHistoryDb, history.Sql());
    AddBytes(builder, kHistoryPlist, SamplePlist().Serialize(PlistFormat::Binary));
    std::vector<std::vector<std::string>> expected = {
        kFirstPlistEntry,
        kAddressOnly,
        {"url=https://news.example/", "type=history", "title=News",
         "lastVisitedDate=2017-02-01 16:05:21", "lastVisitedDate_iso=2017-02-01T15:05:21Z",
         "visitCount=#5"},
        {"url=https://news.example/", "type=history",
         "title=", "lastVisitedDate=2013-09-04 17:06:40",
         "lastVisitedDate_iso=2013-09-04T15:06:40Z", "visitCount=#5"},
        {"url=https://saved.example/", "type=bookmark", "title=Saved",
         "lastVisitedDate=2017-02-01 16:05:21", "lastVisitedDate_iso=2017-02-01T15:05:21Z",
         "visitCount=#1"},
    };
    EXPECT_EQ(Read(builder), expected);
}

TEST_F(HistoryTest, MbdbListsThePropertyListThenBookmarks) {
    fixture::BackupBuilder builder(tmp_.Path("backup"), ManifestKind::Mbdb);
    BookmarksFixture bookmarks;
    bookmarks.AddBookmark("Saved", "https://saved.example/", 507654321.0);
    AddDatabase(builder, kBookmarks, bookmarks.Sql());
    AddBytes(builder, kHistoryPlist, SamplePlist().Serialize(PlistFormat::Xml));
    SafariHistoryDbFixture history;  // Manifest.mbdb backups never carry it; not read
    history.AddVisit(history.AddItem("https://ignored.example/", 1), "Ignored", 1.0);
    AddDatabase(builder, kHistoryDb, history.Sql());
    std::vector<std::vector<std::string>> expected = {
        kFirstPlistEntry,
        kAddressOnly,
        {"url=https://saved.example/", "type=bookmark", "title=Saved",
         "lastVisitedDate=2017-02-01 16:05:21", "lastVisitedDate_iso=2017-02-01T15:05:21Z",
         "visitCount=#1"},
    };
    EXPECT_EQ(Read(builder), expected);
}

TEST_F(HistoryTest, PropertyListEntriesKeepTheirOwnKeyOrderAndIgnoreOtherKeys) {
    fixture::BackupBuilder builder(tmp_.Path("backup"), ManifestKind::Db);
    SafariHistoryPlist plist;
    plist_t entry = plist_new_dict();
    plist_dict_set_item(entry, "address", plist_new_string("https://odd.example/"));
    plist_dict_set_item(entry, "visitCount", plist_new_uint(2));
    plist_dict_set_item(entry, "D", plist_new_array());
    plist_dict_set_item(entry, "title", plist_new_string("Odd"));
    plist.AddElement(entry);
    AddBytes(builder, kHistoryPlist, plist.Serialize(PlistFormat::Binary));
    std::vector<std::vector<std::string>> expected = {
        {"url=https://odd.example/", "type=history", "visitCount=#2", "title=Odd"}};
    EXPECT_EQ(Read(builder), expected);
}

TEST_F(HistoryTest, NullDatesGiveAnEmptyDateAndBadBookmarksAreSkipped) {
    fixture::BackupBuilder builder(tmp_.Path("backup"), ManifestKind::Db);
    SafariHistoryDbFixture history;
    history.AddVisit(history.AddItem(nullptr, std::nullopt), "No address", std::nullopt);
    AddDatabase(builder, kHistoryDb, history.Sql());
    BookmarksFixture bookmarks;
    bookmarks.AddBookmark("Capitals", "NULL", 1.0);
    bookmarks.AddBookmark("Empty", "", 1.0);
    bookmarks.AddBookmark("Null", nullptr, 1.0);
    bookmarks.AddBookmark("", "https://untitled.example/", std::nullopt);
    bookmarks.AddBookmark(nullptr, "null", 0.0);
    AddDatabase(builder, kBookmarks, bookmarks.Sql());
    std::vector<std::vector<std::string>> entries = Read(builder);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0][0], "url=");
    EXPECT_EQ(entries[0][5], "visitCount=#0");
    EXPECT_EQ(entries[1][0], "url=https://untitled.example/");
    EXPECT_EQ(entries[1][2], "title=");
    for (int i : {0, 1}) {
        EXPECT_EQ(entries[i][3], "lastVisitedDate=");
        EXPECT_EQ(entries[i][4], "lastVisitedDate_iso=");
    }
    EXPECT_EQ(entries[2][0], "url=null");  // only the capital NULL means no address
    EXPECT_EQ(entries[2][2], "title=");
}

TEST_F(HistoryTest, FilesOfTheWrongShapeAddNothing) {
    PlistFormat formats[] = {PlistFormat::Xml, PlistFormat::Binary};
    for (PlistFormat format : formats) {
        fixture::TempDir tmp;
        fixture::BackupBuilder builder(tmp.Path("backup"), ManifestKind::Db);
        SafariHistoryPlist plist;
        plist.AddElement(plist_new_string("not a dictionary"));
        plist.AddElement(plist_new_dict());
        plist_t numbered = plist_new_dict();
        plist_dict_set_item(numbered, "", plist_new_uint(12));
        plist_dict_set_item(numbered, "title", plist_new_string("Number as address"));
        plist.AddElement(numbered);
        plist.AddEntry("https://kept.example/", nullptr, nullptr, std::nullopt);
        AddBytes(builder, kHistoryPlist, plist.Serialize(format));
        std::vector<std::vector<std::string>> expected = {
            {"url=https://kept.example/", "type=history"}};
        EXPECT_EQ(Read(builder), expected);
    }
    fixture::PlistDict wrongRoot;
    wrongRoot.SetString("WebHistoryDates", "not an array");
    const std::string shapes[] = {
        "", "garbage that is no property list", wrongRoot.Serialize(PlistFormat::Xml),
        fixture::PlistDict().Serialize(PlistFormat::Binary), std::string("bplist00\x01\x02", 10)};
    for (const std::string& bytes : shapes) {
        fixture::TempDir tmp;
        fixture::BackupBuilder builder(tmp.Path("backup"), ManifestKind::Db);
        AddBytes(builder, kHistoryPlist, bytes);
        AddBytes(builder, kHistoryDb, std::string(2048, '\x7F'));
        AddDatabase(builder, kBookmarks, "CREATE TABLE other (x);");
        EXPECT_TRUE(Read(builder).empty());
    }
}

TEST_F(HistoryTest, EachRequestReadsAgainAndAnEmptyBackupGivesAnEmptyArray) {
    fixture::BackupBuilder builder(tmp_.Path("backup"), ManifestKind::Mbdb);
    EXPECT_TRUE(Read(builder).empty());
    AddBytes(builder, kHistoryPlist, SamplePlist().Serialize(PlistFormat::Xml));
    std::vector<std::vector<std::string>> first = Read(builder);
    PlistPtr second(device_->history->FindContent(device_.get(), 0));
    EXPECT_EQ(Entries(second.get()), first);
    EXPECT_EQ(first.size(), 2u);
}

}  // namespace
