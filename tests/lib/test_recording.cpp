// Voice memos extractor against Recordings.db files and audio files built by the tests:
// the file lookup of each manifest kind, dropped recordings, texts, null against empty.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <string>
#include <vector>

#include "base/quarn_handles.h"
#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "fixture/content_list_helpers.h"
#include "fixture/recordings_fixture.h"
#include "kinds/recording.h"

namespace {

using fixture::DictString;
using fixture::DictUint;
using fixture::ManifestKind;
using fixture::RecordingsFixture;

const char kRecordingsDb[] = "Media/Recordings/Recordings.db";
const char kZone[] = "CET-1CEST,M3.5.0,M10.5.0/3";

struct Memo {
    std::string date, title, duration, name, path;
    uint64_t size;
};

std::vector<Memo> Memos(plist_t list) {
    std::vector<Memo> memos;
    EXPECT_EQ(plist_get_node_type(list), PLIST_ARRAY);
    for (uint32_t i = 0; i < plist_array_get_size(list); ++i) {
        plist_t dict = plist_array_get_item(list, i);
        EXPECT_EQ(plist_dict_get_size(dict), 7u);
        memos.push_back({DictString(dict, "date"), DictString(dict, "title"),
                         DictString(dict, "duration"), DictString(dict, "name"),
                         DictString(dict, "path"), DictUint(dict, "size")});
    }
    return memos;
}

class RecordingTest : public ::testing::TestWithParam<ManifestKind> {
  protected:
    RecordingTest() : zone_(kZone), backup_(GetParam()) {}

    void Add(const RecordingsFixture& memos) {
        ASSERT_TRUE(backup_.AddDatabase("MediaDomain", kRecordingsDb, memos.Sql()));
    }
    void AddAudio(const std::string& relativePath, size_t size) {
        backup_.builder().AddFile("MediaDomain", relativePath, RecordingsFixture::AudioBytes(size));
    }
    // The list of one request; null stays null.
    PlistPtr Request() {
        BackupDevice* device = backup_.AnalyzedOnce();
        return PlistPtr(device->recording->FindContent(device, 0));
    }
    std::vector<Memo> Read() {
        PlistPtr list = Request();
        EXPECT_NE(list, nullptr);
        return list ? Memos(list.get()) : std::vector<Memo>{};
    }

    fixture::ScopedTimeZone zone_;
    fixture::DeviceBackup backup_;
};

TEST_P(RecordingTest, RecordingIsListedWithItsAudioFile) {
    RecordingsFixture memos;
    memos.AddRecording(410000000.7, 65.9, "/var/mobile/Media/Recordings/20140101 101010.m4a",
                       "Interview");
    memos.AddRecording(std::nullopt, std::nullopt, "/var/mobile/Media/Recordings/second.m4a",
                       nullptr);
    Add(memos);
    AddAudio("Media/Recordings/20140101 101010.m4a", 4096);
    AddAudio("Media/Recordings/second.m4a", 10);
    std::vector<Memo> list = Read();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].date, "2013-12-29 09:53:20");
    EXPECT_EQ(list[0].title, "Interview");
    EXPECT_EQ(list[0].duration, "00:01:05");
    EXPECT_EQ(list[0].name, "20140101 101010.m4a");
    EXPECT_EQ(list[0].path,
              backup_.StoredPath("MediaDomain", "Media/Recordings/20140101 101010.m4a"));
    EXPECT_EQ(list[0].size, 4096u);
    EXPECT_EQ(list[1].date, "2001-01-01 01:00:00");
    EXPECT_EQ(list[1].title, "");
    EXPECT_EQ(list[1].duration, "00:00:00");
    EXPECT_EQ(list[1].size, 10u);
}

TEST_P(RecordingTest, RecordingsWithoutUsableFileOrPathAreDropped) {
    RecordingsFixture memos;
    memos.AddRecording(1.0, 1.0, "/var/mobile/Media/Recordings/missing.m4a", "No file");
    memos.AddRecording(1.0, 1.0, "/var/mobile/Media/Recordings/empty.m4a", "Empty file");
    memos.AddRecording(1.0, 1.0, "nofolder.m4a", "No slash");
    memos.AddRecording(1.0, 1.0, "/var/mobile/Media/Recordings/", "Ends in slash");
    memos.AddRecording(1.0, 1.0, nullptr, "Null path");
    memos.AddRecording(1.0, 1.0, "", "Empty path");
    memos.AddRecording(1.0, 1.0, "/var/mobile/Media/Recordings/kept.m4a", "Kept");
    Add(memos);
    AddAudio("Media/Recordings/empty.m4a", 0);
    AddAudio("nofolder.m4a", 100);
    AddAudio("Media/Recordings/kept.m4a", 100);
    std::vector<Memo> list = Read();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].title, "Kept");
}

TEST_P(RecordingTest, BackupWithoutReadableRecordingsGivesNullEveryTime) {
    EXPECT_EQ(Request(), nullptr);
    EXPECT_EQ(Request(), nullptr);
    for (const std::string& bytes : {std::string(), std::string(5000, '\x13')}) {
        fixture::DeviceBackup backup(GetParam());
        backup.builder().AddFile("MediaDomain", kRecordingsDb, bytes);
        ASSERT_TRUE(backup.Analyze());
        EXPECT_EQ(PlistPtr(backup.device()->recording->FindContent(backup.device(), 0)), nullptr);
    }
}

TEST_P(RecordingTest, KeptRecordingsAreServedFromTheList) {
    RecordingsFixture memos;
    memos.AddRecording(1.0, 3725.0, "/var/mobile/Media/Recordings/a.m4a", "A");
    Add(memos);
    AddAudio("Media/Recordings/a.m4a", 50);
    std::vector<Memo> first = Read();
    ASSERT_EQ(remove(backup_.StoredPath("MediaDomain", kRecordingsDb).c_str()), 0);
    std::vector<Memo> second = Read();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].duration, "01:02:05");
    EXPECT_EQ(second[0].path, first[0].path);
}

INSTANTIATE_TEST_SUITE_P(BothManifests, RecordingTest, fixture::BothManifestKinds(),
                         fixture::ManifestKindName);

// Manifest.db: the device path less its first 12 characters is looked up exactly.
TEST(Recording, ManifestDbLooksUpThePathBehindTheHomeFolder) {
    fixture::DeviceBackup backup(ManifestKind::Db);
    fixture::BackupBuilder& builder = backup.builder();
    RecordingsFixture memos;
    memos.AddRecording(1.0, 1.0, "/a/b/c/d/ef/Media/Recordings/other.m4a", "Any prefix");
    memos.AddRecording(1.0, 1.0, "/var/a.m4a", "Ten characters");
    memos.AddRecording(1.0, 1.0, "/var/mobile/", "Twelve characters");
    memos.AddRecording(1.0, 1.0, "/var/m/x.m4a", "Eleven");
    memos.AddRecording(1.0, 1.0, "/var/mobile/Media/Recordings/sub/deep.m4a", "Not exact");
    ASSERT_TRUE(backup.AddDatabase("MediaDomain", kRecordingsDb, memos.Sql()));
    builder.AddFile("MediaDomain", "Media/Recordings/other.m4a", "audio");
    builder.AddFile("MediaDomain", "x.m4a", "audio");
    builder.AddFile("MediaDomain", "a.m4a", "audio");
    builder.AddFile("MediaDomain", "Recordings/sub/deep.m4a", "audio");
    ASSERT_TRUE(backup.Analyze());
    PlistPtr list(backup.device()->recording->FindContent(backup.device(), 0));
    ASSERT_NE(list, nullptr);
    std::vector<Memo> memosFound = Memos(list.get());
    ASSERT_EQ(memosFound.size(), 1u);
    EXPECT_EQ(memosFound[0].title, "Any prefix");
}

// Manifest.mbdb: the first record whose path contains the file name, and only that one.
TEST(Recording, MbdbTakesTheFirstRecordContainingTheName) {
    fixture::DeviceBackup backup(ManifestKind::Mbdb);
    fixture::BackupBuilder& builder = backup.builder();
    RecordingsFixture memos;
    memos.AddRecording(1.0, 1.0, "/private/var/mobile/Media/Recordings/talk.m4a", "Talk");
    memos.AddRecording(1.0, 1.0, "/var/mobile/Media/Recordings/first-empty.m4a", "Empty first");
    memos.AddRecording(1.0, 1.0, "short/a.m4a", "Short");
    ASSERT_TRUE(backup.AddDatabase("MediaDomain", kRecordingsDb, memos.Sql()));
    builder.AddFile("MediaDomain", "Backups/old-talk.m4a.bak", "older copy");
    builder.AddFile("MediaDomain", "Media/Recordings/talk.m4a", "audio");
    builder.AddFile("MediaDomain", "Media/first-empty.m4a", "");
    builder.AddFile("MediaDomain", "Media/Recordings/first-empty.m4a", "audio");
    builder.AddFile("MediaDomain", "x/a.m4a", "12345");
    ASSERT_TRUE(backup.Analyze());
    PlistPtr list(backup.device()->recording->FindContent(backup.device(), 0));
    ASSERT_NE(list, nullptr);
    std::vector<Memo> found = Memos(list.get());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].title, "Talk");
    EXPECT_EQ(found[0].path, builder.StoredPath("MediaDomain", "Backups/old-talk.m4a.bak"));
    EXPECT_EQ(found[0].size, 10u);
    EXPECT_EQ(found[1].title, "Short");
    EXPECT_EQ(found[1].size, 5u);
}

}  // namespace
