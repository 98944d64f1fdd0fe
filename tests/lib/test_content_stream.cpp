// The twelfth operation: every kind's stream hands over exactly the items of its list, in
// order, on the demo backups and on built backups of both manifest kinds; a record that
// says stop ends it; a stream of a record already asked for lists meets prepared ones.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fixture/address_book_fixture.h"
#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "fixture/call_history_fixture.h"
#include "fixture/content_list_helpers.h"
#include "fixture/demo_backups.h"
#include "fixture/plist_text.h"
#include "fixture/sms_fixture.h"
#include "service/backup_analysis.h"
#include "service/content_kinds.h"

namespace {

using fixture::ManifestKind;

struct Collected {
    plist_t list = plist_new_array();
    size_t stopAfter = 0;  // 0: never
    ~Collected() { plist_free(list); }
};

int Collect(void* context, plist_t item) {
    auto* collected = static_cast<Collected*>(context);
    plist_array_append_item(collected->list, plist_copy(item));
    const size_t count = plist_array_get_size(collected->list);
    return collected->stopAfter != 0 && count >= collected->stopAfter ? 1 : 0;
}

// The list as GetContentList gives it, an empty one for null.
std::string ListText(BackupDevice* device, iDeviceContentType type) {
    PlistPtr list(GetContentList(device, type));
    return list ? fixture::XmlText(list.get())
                : fixture::XmlText(PlistPtr(plist_new_array()).get());
}

// Every kind streamed from a fresh analysis, each compared with the list of another; a
// kind of several items is then stopped after its first, and streamed whole once more.
void ExpectStreamsEqualLists(const std::string& backupPath, ManifestKind kind) {
    fixture::DevicePtr listed = fixture::AnalyzedDevice(backupPath, kind);
    fixture::DevicePtr streamed = fixture::AnalyzedDevice(backupPath, kind);
    for (iDeviceContentType type : ContentKinds::Order()) {
        const std::string list = ListText(listed.get(), type);
        Collected collected;
        EXPECT_EQ(StreamContentList(streamed.get(), type, &Collect, &collected), 0);
        EXPECT_EQ(fixture::XmlText(collected.list), list) << backupPath << " kind " << type;
        if (plist_array_get_size(collected.list) < 2) continue;
        Collected first;
        first.stopAfter = 1;
        EXPECT_EQ(StreamContentList(streamed.get(), type, &Collect, &first), 1) << type;
        EXPECT_EQ(plist_array_get_size(first.list), 1u) << type;
        Collected again;
        EXPECT_EQ(StreamContentList(streamed.get(), type, &Collect, &again), 0);
        EXPECT_EQ(fixture::XmlText(again.list), list) << backupPath << " kind " << type;
    }
}

// Calls in both databases a manifest can hold, named from the address book, and messages.
class ContentStreamTest : public ::testing::TestWithParam<ManifestKind> {
  protected:
    ContentStreamTest() : backup_(GetParam()) {
        fixture::AddressBookFixture book = fixture::AddressBookFixture::Generated(20, 2);
        EXPECT_TRUE(backup_.AddDatabase("HomeDomain", "Library/AddressBook/AddressBook.sqlitedb",
                                        book.Sql()));
        EXPECT_TRUE(
            backup_.AddDatabase("HomeDomain", "Library/CallHistoryDB/CallHistory.storedata",
                                fixture::CallHistoryStoreFixture::Generated(300, 20).Sql()));
        fixture::OlderCall call;
        call.address = "+1 555 0100";
        call.date = 1400000000;
        call.flags = 4;
        fixture::CallHistoryFixture older;
        older.Add(call);
        EXPECT_TRUE(
            backup_.AddDatabase("HomeDomain", "Library/CallHistory/call_history.db", older.Sql()));
        EXPECT_TRUE(backup_.AddDatabase("HomeDomain", "Library/SMS/sms.db",
                                        fixture::SmsFixture::Generated(200, 10).Sql()));
        EXPECT_TRUE(backup_.builder().Write());
    }

    fixture::DeviceBackup backup_;
};

TEST_P(ContentStreamTest, EveryStreamHandsOverItsListInOrder) {
    ExpectStreamsEqualLists(backup_.builder().BackupPath(), GetParam());
}

TEST_P(ContentStreamTest, ARecordThatSaysStopEndsTheStream) {
    fixture::DevicePtr device = fixture::AnalyzedDevice(backup_.builder());
    for (iDeviceContentType type : {CT_CALL_HISTORY, CT_SMS, CT_CONTACT}) {
        Collected collected;
        collected.stopAfter = 3;
        EXPECT_EQ(StreamContentList(device.get(), type, &Collect, &collected), 1) << type;
        EXPECT_EQ(plist_array_get_size(collected.list), 3u) << type;
    }
    // Stopped streams leave nothing behind: the whole stream follows.
    Collected whole;
    EXPECT_EQ(StreamContentList(device.get(), CT_CALL_HISTORY, &Collect, &whole), 0);
    EXPECT_EQ(fixture::XmlText(whole.list), ListText(device.get(), CT_CALL_HISTORY));
}

// Once lists are asked for, the other kinds are prepared ahead: a stream then hands over
// the prepared list, and the same items.
TEST_P(ContentStreamTest, AStreamAfterListsMeetsThePreparedOnes) {
    fixture::DevicePtr listed = fixture::AnalyzedDevice(backup_.builder());
    fixture::DevicePtr device = fixture::AnalyzedDevice(backup_.builder());
    PlistPtr(GetContentList(device.get(), CT_CONTACT));
    PlistPtr(GetContentList(device.get(), CT_NOTE));
    for (iDeviceContentType type : {CT_CALL_HISTORY, CT_SMS}) {
        Collected collected;
        EXPECT_EQ(StreamContentList(device.get(), type, &Collect, &collected), 0);
        EXPECT_EQ(fixture::XmlText(collected.list), ListText(listed.get(), type)) << type;
    }
}

INSTANTIATE_TEST_SUITE_P(BothManifests, ContentStreamTest, fixture::BothManifestKinds(),
                         fixture::ManifestKindName);

TEST(ContentStream, WhatItCannotServeGivesMinusOne) {
    Collected collected;
    EXPECT_EQ(StreamContentList(nullptr, CT_CALL_HISTORY, &Collect, &collected), -1);
    fixture::TempDir home;
    fixture::DevicePtr unanalysed = fixture::ListedDevice(home.path(), ManifestKind::Db);
    EXPECT_EQ(StreamContentList(unanalysed.get(), CT_CALL_HISTORY, &Collect, &collected), -1);
    EXPECT_EQ(StreamContentList(unanalysed.get(), static_cast<iDeviceContentType>(11), &Collect,
                                &collected),
              -1);
    EXPECT_EQ(plist_array_get_size(collected.list), 0u);
}

TEST(ContentStream, DemoBackupsStreamTheirLists) {
    fixture::TempDir home;
    ASSERT_TRUE(fixture::WriteDemoBackups(home.path()));
    int backups = 0;
    for (const auto& [folder, kind] : fixture::DemoBackups(home.path())) {
        ExpectStreamsEqualLists(folder, kind);
        ++backups;
    }
    EXPECT_GE(backups, 2);
}

}  // namespace
