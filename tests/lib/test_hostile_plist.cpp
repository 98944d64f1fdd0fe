// Property lists from a backup whose UTF-16 strings and keys hold U+0000: discovery still
// lists every backup, the Safari extractor still reads the history, texts are cut at the
// NUL, and nothing that the library hands out holds a NUL a plain getter would abort on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/plist_file.h"
#include "base/quarn_handles.h"
#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "fixture/hostile_plist.h"
#include "fixture/plist_text.h"
#include "kinds/history.h"
#include "service/backup_analysis.h"
#include "service/backup_discovery.h"

namespace {

using fixture::kNul;
using fixture::PlistDict;
using fixture::PlistFormat;

std::string Cut(const std::string& before, const std::string& after) {
    return before + kNul + after;
}

std::string Hostile(const PlistDict& dict) {
    return fixture::WithUtf16Nul(dict.Serialize(PlistFormat::Binary));
}

std::string Text(const char* field) {
    return field != nullptr ? field : "<null>";
}

}  // namespace

TEST(PlistStringText, CutsAtTheNulAndRefusesOtherNodes) {
    PlistDict dict;
    dict.SetString("plain", "plain text").SetString("cut", Cut("Ann", "phone"));
    dict.SetString(Cut("key", "tail"), "v").SetInt("number", 7);
    PlistPtr tree;
    {
        const std::string bytes = Hostile(dict);
        plist_t raw = nullptr;
        plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &raw);
        tree.reset(raw);
    }
    ASSERT_NE(tree, nullptr);
    std::string text = "untouched";
    EXPECT_FALSE(PlistStringText(plist_dict_get_item(tree.get(), "number"), &text));
    EXPECT_FALSE(PlistStringText(nullptr, &text));
    EXPECT_EQ(text, "untouched");
    ASSERT_TRUE(PlistStringText(plist_dict_get_item(tree.get(), "plain"), &text));
    EXPECT_EQ(text, "plain text");
    ASSERT_TRUE(PlistStringText(plist_dict_get_item(tree.get(), "cut"), &text));
    EXPECT_EQ(text, "Ann");
    // A copied node keeps the length of its original: still cut, never read past its end.
    PlistPtr copy(plist_copy(plist_dict_get_item(tree.get(), "cut")));
    ASSERT_TRUE(PlistStringText(copy.get(), &text));
    EXPECT_EQ(text, "Ann");

    plist_dict_iter raw = nullptr;
    plist_dict_new_iter(tree.get(), &raw);
    PlistIterPtr iter(raw);
    plist_t key = nullptr;
    plist_t value = nullptr;
    int entries = 0;
    int cutKeys = 0;
    while (NextDictEntry(tree.get(), iter.get(), &key, &value)) {
        ++entries;
        if (PlistKeyIs(key, "key")) ++cutKeys;
    }
    EXPECT_EQ(entries, 4);
    EXPECT_EQ(cutKeys, 1);
    EXPECT_FALSE(PlistKeyIs(value, "v"));  // a value node is no key
}

class HostileDiscovery : public ::testing::Test {
  protected:
    HostileDiscovery() : home_(tmp_.path()), root_(home_.BackupRoot()) {}

    fixture::BackupBuilder Backup(const std::string& name) {
        return fixture::BackupBuilder(root_ + "/" + name, fixture::ManifestKind::Db);
    }

    fixture::TempDir tmp_;
    fixture::ScopedHome home_;
    std::string root_;
};

TEST(PlistDataBytes, KeepsEveryByteAndRefusesOtherNodes) {
    const std::string withNul("a\0b\xff", 4);
    PlistPtr data(plist_new_data(withNul.data(), withNul.size()));
    PlistPtr empty(plist_new_data("", 0));
    PlistPtr text(plist_new_string("not data"));
    std::string bytes = "untouched";
    EXPECT_FALSE(PlistDataBytes(text.get(), &bytes));
    EXPECT_FALSE(PlistDataBytes(nullptr, &bytes));
    EXPECT_EQ(bytes, "untouched");
    ASSERT_TRUE(PlistDataBytes(data.get(), &bytes));
    EXPECT_EQ(bytes, withNul);
    ASSERT_TRUE(PlistDataBytes(empty.get(), &bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST_F(HostileDiscovery, NulInInfoAndManifestPlistStillListsEveryBackupWithCutTexts) {
    PlistDict good;
    good.SetString("Device Name", "Good phone").SetString("Product Version", "12.4");
    ASSERT_TRUE(Backup("a-good").SetInfoPlist(good, PlistFormat::Binary).Write());
    ASSERT_TRUE(Backup("z-good").SetInfoPlist(good).Write());

    PlistDict info;
    info.SetString("Device Name", Cut("Ann", "phone"))
        .SetString(Cut("Serial Number", "x"), "hidden")
        .SetString("Product Name", Cut("", "starts with a NUL"))
        .SetString("Product Type", "iPhone9,3");
    PlistDict lockdown;
    lockdown.SetString("ProductVersion", Cut("17.1", "beta"))
        .SetString(Cut("Unique", "DeviceID"), "not this one")
        .SetString("SerialNumber", "LOCKSERIAL");
    PlistDict manifest;
    manifest.SetDict("Lockdown", lockdown).SetBool("IsEncrypted", true);
    manifest.SetString(Cut("Odd", "key"), Cut("odd", "value"));
    ASSERT_TRUE(Backup("m-hostile")
                    .SetInfoPlistBytes(Hostile(info))
                    .SetManifestPlistBytes(Hostile(manifest))
                    .Write());

    BackupDevice* list = GetBackupDeviceList();
    std::vector<std::string> names;
    for (BackupDevice* d = list; d != nullptr; d = d->next) {
        names.push_back(Text(d->deviceName));
        if (Text(d->backupPath).find("m-hostile") == std::string::npos) continue;
        EXPECT_EQ(Text(d->deviceName), "Ann");
        // A key is its text up to the NUL, like a value: "Serial Number" is found.
        EXPECT_EQ(Text(d->serialNumber), "hidden");
        EXPECT_EQ(Text(d->productName), "");
        EXPECT_EQ(Text(d->productType), "iPhone9,3");
        EXPECT_EQ(Text(d->productVersion), "17.1");
        EXPECT_EQ(Text(d->uniqueIdentifier), "<null>");
        EXPECT_EQ(d->isEncrypted, 1);
    }
    FreeBackupDevice(list);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Good phone", "Good phone"}));
}

TEST(HostileHistory, NulInHistoryPlistEntriesGivesCutTextsAndAListWithoutNuls) {
    fixture::TempDir tmp;
    plist_t dates = plist_new_array();
    auto entry = [&](const std::vector<std::pair<std::string, plist_t>>& items) {
        plist_t dict = plist_new_dict();
        for (const auto& item : items) plist_dict_set_item(dict, item.first.c_str(), item.second);
        plist_array_append_item(dates, dict);
    };
    entry({{"", plist_new_string(Cut("https://a.example/", "hidden").c_str())},
           {Cut("title", "x"), plist_new_string(Cut("Title", "rest").c_str())},
           {"lastVisitedDate", plist_new_string(Cut("400000000.0", "9").c_str())},
           {Cut("visitCount", ""), plist_new_uint(4)}});
    entry({{Cut("", ""), plist_new_string(Cut("", "address").c_str())},
           {"title", plist_new_string("Second")}});
    entry({{"", plist_new_string("https://b.example/")}});
    PlistDict root;
    root.SetNode("WebHistoryDates", dates);

    fixture::ScopedTimeZone zone("UTC0");
    for (fixture::ManifestKind kind : {fixture::ManifestKind::Db, fixture::ManifestKind::Mbdb}) {
        SCOPED_TRACE(static_cast<int>(kind));
        fixture::BackupBuilder builder(tmp.Path(std::to_string(static_cast<int>(kind))), kind);
        builder.AddFile("HomeDomain", "Library/Safari/History.plist", Hostile(root));
        ASSERT_TRUE(builder.Write());
        fixture::DevicePtr device = fixture::AnalyzedDevice(builder);
        PlistPtr list(device->history->FindContent(device.get(), 0));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(fixture::AllStrings(list.get()), (std::vector<std::string>{"url",
                                                                             "https://a.example/",
                                                                             "type",
                                                                             "history",
                                                                             "title",
                                                                             "Title",
                                                                             "lastVisitedDate",
                                                                             "2013-09-04 15:06:40",
                                                                             "lastVisitedDate_iso",
                                                                             "2013-09-04T15:06:40Z",
                                                                             "visitCount",  //
                                                                             "url",
                                                                             "",
                                                                             "type",
                                                                             "history",
                                                                             "title",
                                                                             "Second",  //
                                                                             "url",
                                                                             "https://b.example/",
                                                                             "type",
                                                                             "history"}));
    }
}
