// Voice memos of CloudRecordings.db, in Media/Recordings/ and in the Voice Memos app
// group's Recordings/, with stored paths in both forms, beside an older Recordings.db.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <string>
#include <vector>

#include "base/quarn_handles.h"
#include "fixture/backup_builder.h"
#include "fixture/content_list_helpers.h"
#include "fixture/recordings_fixture.h"

namespace {

using fixture::Date2001Text;
using fixture::DictString;
using fixture::ManifestKind;
using fixture::RecordingsFixture;

const char kMedia[] = "MediaDomain";
const char kGroup[] = "AppDomainGroup-group.com.apple.VoiceMemos.shared";

class CloudRecordingsTest : public ::testing::TestWithParam<ManifestKind> {
  protected:
    CloudRecordingsTest() : backup_(GetParam()) {}

    void AddAudio(const char* domain, const std::string& relativePath, size_t size) {
        backup_.builder().AddFile(domain, relativePath, RecordingsFixture::AudioBytes(size));
    }
    // Each memo as "title|name|date|duration|size|path".
    std::vector<std::string> Read() {
        backup_.AnalyzedOnce();
        PlistPtr list = backup_.List(CT_VOICE_MEMO);
        std::vector<std::string> memos;
        for (uint32_t i = 0; list != nullptr && i < plist_array_get_size(list.get()); ++i) {
            plist_t memo = plist_array_get_item(list.get(), i);
            EXPECT_EQ(plist_dict_get_size(memo), 7u);
            memos.push_back(DictString(memo, "title") + "|" + DictString(memo, "name") + "|" +
                            DictString(memo, "date") + "|" + DictString(memo, "duration") + "|" +
                            std::to_string(fixture::DictUint(memo, "size")) + "|" +
                            DictString(memo, "path"));
        }
        return memos;
    }
    std::string Stored(const char* domain, const std::string& relativePath) const {
        return backup_.StoredPath(domain, relativePath);
    }

    fixture::DeviceBackup backup_;
};

TEST_P(CloudRecordingsTest, BothPlacesAndBothPathFormsFindTheirFiles) {
    RecordingsFixture older;
    older.AddRecording(400000000.0, 10.0, "/var/mobile/Media/Recordings/20130909 101010.m4a",
                       "Old memo");
    ASSERT_TRUE(backup_.AddDatabase(kMedia, "Media/Recordings/Recordings.db", older.Sql()));
    AddAudio(kMedia, "Media/Recordings/20130909 101010.m4a", 100);

    RecordingsFixture media(RecordingsFixture::Store::Cloud);
    media.AddRecording(560000000.0, 65.9, "20180920 101010.m4a", "Relative");
    media.AddRecording(560000100.0, 5.0, "/var/mobile/Media/Recordings/20180920 111111.m4a",
                       "Full path");
    media.AddRecording(560000200.0, 5.0, "Nowhere.m4a", "No file");
    media.AddRecording(560000300.0, 5.0, "Empty.m4a", "Empty file");
    media.AddRecording(560000400.0, 5.0, nullptr, "No path");
    ASSERT_TRUE(backup_.AddDatabase(kMedia, "Media/Recordings/CloudRecordings.db", media.Sql()));
    AddAudio(kMedia, "Media/Recordings/20180920 101010.m4a", 200);
    AddAudio(kMedia, "Media/Recordings/20180920 111111.m4a", 300);
    AddAudio(kMedia, "Media/Recordings/Empty.m4a", 0);

    RecordingsFixture group(RecordingsFixture::Store::CloudTitled);
    group.AddRecording(700000000.0, 3600.0, "20230307 090000.m4a", "Label");
    group.SetTitle("Lecture");
    group.AddRecording(700000100.0, 1.0,
                       "/private/var/mobile/Containers/Shared/AppGroup/"
                       "1F2E3D4C-5B6A-4798-8897-A6B5C4D3E2F1/Recordings/20230307 100000.m4a",
                       "Kept label");
    group.SetTitle("");
    ASSERT_TRUE(backup_.AddDatabase(kGroup, "Recordings/CloudRecordings.db", group.Sql()));
    AddAudio(kGroup, "Recordings/20230307 090000.m4a", 400);
    AddAudio(kGroup, "Recordings/20230307 100000.m4a", 500);

    std::vector<std::string> expected = {
        "Old memo|20130909 101010.m4a|" + Date2001Text(400000000) + "|00:00:10|100|" +
            Stored(kMedia, "Media/Recordings/20130909 101010.m4a"),
        "Relative|20180920 101010.m4a|" + Date2001Text(560000000) + "|00:01:05|200|" +
            Stored(kMedia, "Media/Recordings/20180920 101010.m4a"),
        "Full path|20180920 111111.m4a|" + Date2001Text(560000100) + "|00:00:05|300|" +
            Stored(kMedia, "Media/Recordings/20180920 111111.m4a"),
        "Lecture|20230307 090000.m4a|" + Date2001Text(700000000) + "|01:00:00|400|" +
            Stored(kGroup, "Recordings/20230307 090000.m4a"),
        "Kept label|20230307 100000.m4a|" + Date2001Text(700000100) + "|00:00:01|500|" +
            Stored(kGroup, "Recordings/20230307 100000.m4a"),
    };
    EXPECT_EQ(Read(), expected);
}

// A device moving to the newer store may list one recording in both databases.
TEST_P(CloudRecordingsTest, RecordingInBothDatabasesIsListedOnce) {
    const char* path = "/var/mobile/Media/Recordings/20181001 080000.m4a";
    RecordingsFixture older;
    older.AddRecording(560000000.0, 10.0, path, "Both");
    ASSERT_TRUE(backup_.AddDatabase(kMedia, "Media/Recordings/Recordings.db", older.Sql()));
    RecordingsFixture cloud(RecordingsFixture::Store::Cloud);
    cloud.AddRecording(560000000.0, 10.0, "20181001 080000.m4a", "Both");
    ASSERT_TRUE(backup_.AddDatabase(kMedia, "Media/Recordings/CloudRecordings.db", cloud.Sql()));
    AddAudio(kMedia, "Media/Recordings/20181001 080000.m4a", 100);
    EXPECT_EQ(Read().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(BothManifests, CloudRecordingsTest, fixture::BothManifestKinds(),
                         fixture::ManifestKindName);

}  // namespace
