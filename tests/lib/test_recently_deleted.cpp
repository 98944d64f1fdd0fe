// Items the phone keeps after their deletion (Recently Deleted): they leave the live lists
// and form the deleted lists of the service table's eighth operation, marked with where
// they were found and, where the store dates it, when they were deleted.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <string>
#include <vector>

#include "base/quarn_handles.h"
#include "fixture/analyzed_device.h"
#include "fixture/content_list_helpers.h"
#include "fixture/notes_fixture.h"
#include "fixture/photos_fixture.h"
#include "fixture/recordings_fixture.h"
#include "fixture/sms_fixture.h"

namespace {

using fixture::Date2001Text;
using fixture::DictString;
using fixture::ManifestKind;
using fixture::NoteStoreFixture;
using fixture::PhotosFixture;
using fixture::RecordingsFixture;

const char kCameraRoll[] = "CameraRollDomain";
const char kMedia[] = "MediaDomain";
const char kNotesGroup[] = "AppDomainGroup-group.com.apple.notes";

// Each item as the values of keys joined with "|" (a missing key gives "").
std::vector<std::string> Items(plist_t list, const std::vector<const char*>& keys) {
    std::vector<std::string> items;
    for (uint32_t i = 0; list != nullptr && i < plist_array_get_size(list); ++i) {
        std::string item;
        for (const char* key : keys) {
            if (!item.empty() || key != keys.front()) item += "|";
            plist_t dict = plist_array_get_item(list, i);
            if (plist_dict_get_item(dict, key) != nullptr) item += DictString(dict, key);
        }
        items.push_back(item);
    }
    return items;
}

class RecentlyDeletedTest : public ::testing::TestWithParam<ManifestKind> {
  protected:
    RecentlyDeletedTest() : backup_(GetParam()) {}

    void AddPicture(const std::string& relativePath) {
        backup_.builder().AddFile(kCameraRoll, relativePath, PhotosFixture::JpegBytes(900));
    }

    fixture::DeviceBackup backup_;
};

TEST_P(RecentlyDeletedTest, NotesOfTheRecentlyDeletedFolderAndMarkedOnesMoveToTheDeletedList) {
    NoteStoreFixture store(NoteStoreFixture::Generation::Ios15);
    const std::string body = fixture::Gzip(fixture::NoteDocument("Body"));
    store.AddModernNote(600000000, 600000000, 600000000, 600000100, "Kept", body, false);
    store.AddModernNote(600000000, 600000000, 600000000, 600000200, "Binned", body, false);
    store.DeleteLastNote(NoteStoreFixture::Deletion::RecentlyDeletedFolder);
    store.AddModernNote(600000000, 600000000, 600000000, 600000300, "Purging", body, false);
    store.DeleteLastNote(NoteStoreFixture::Deletion::MarkedForDeletion);
    store.AddModernNote(600000000, 600000000, 600000000, 600000400, "Locked", "x", true);
    store.DeleteLastNote(NoteStoreFixture::Deletion::RecentlyDeletedFolder);
    ASSERT_TRUE(backup_.AddDatabase(kNotesGroup, "NoteStore.sqlite", store.Sql()));
    BackupDevice* device = backup_.AnalyzedOnce();

    PlistPtr live = backup_.List(CT_NOTE);
    EXPECT_EQ(Items(live.get(), {"title", "deleted_from"}), std::vector<std::string>{"Kept|"});
    PlistPtr deleted = fixture::DeletedContentList(device, CT_NOTE);
    ASSERT_NE(deleted, nullptr);
    // Newest change first, as in the live list; the locked note keeps its empty body.
    EXPECT_EQ(
        Items(deleted.get(), {"title", "body", "locked", "deleted_from", "modify_date"}),
        (std::vector<std::string>{"Locked||1|recently-deleted|" + Date2001Text(600000400),
                                  "Purging|Body||recently-deleted|" + Date2001Text(600000300),
                                  "Binned|Body||recently-deleted|" + Date2001Text(600000200)}));
}

TEST_P(RecentlyDeletedTest, TrashedPicturesWithTheirFilesAreDeletedItemsOfTheirHalf) {
    PhotosFixture photos(PhotosFixture::Schema::Asset);
    photos.AddAsset("DCIM/100APPLE", "IMG_0001.JPG");
    photos.AddTrashedAsset("DCIM/100APPLE", "IMG_0002.JPG", 700000000);
    photos.AddTrashedAsset("DCIM/100APPLE", "IMG_0003.JPG", 700000100);  // file gone
    photos.AddTrashedAsset("PhotoData/Sync", "IMG_0100.PNG", 700000200);
    ASSERT_TRUE(backup_.AddDatabase(kCameraRoll, "Media/PhotoData/Photos.sqlite", photos.Sql()));
    AddPicture("Media/DCIM/100APPLE/IMG_0001.JPG");
    AddPicture("Media/DCIM/100APPLE/IMG_0002.JPG");
    AddPicture("Media/PhotoData/Sync/IMG_0100.PNG");
    BackupDevice* device = backup_.AnalyzedOnce();

    EXPECT_EQ(Items(backup_.List(CT_CAMERA_ROLL).get(), {"file_name"}),
              std::vector<std::string>{"IMG_0001.JPG"});
    EXPECT_EQ(Items(backup_.List(CT_PHOTO).get(), {"file_name"}), std::vector<std::string>{});
    PlistPtr roll = fixture::DeletedContentList(device, CT_CAMERA_ROLL);
    EXPECT_EQ(
        Items(roll.get(), {"file_name", "path", "deleted_from", "deleted_date"}),
        std::vector<std::string>{
            "IMG_0002.JPG|" + backup_.StoredPath(kCameraRoll, "Media/DCIM/100APPLE/IMG_0002.JPG") +
            "|recently-deleted|" + Date2001Text(700000000)});
    EXPECT_EQ(Items(fixture::DeletedContentList(device, CT_PHOTO).get(),
                    {"file_name", "deleted_date", "deleted_date_iso"}),
              std::vector<std::string>{"IMG_0100.PNG|" + Date2001Text(700000200) +
                                       "|2023-03-08T20:30:00Z"});
}

TEST_P(RecentlyDeletedTest, EvictedRecordingsAreDeletedAndNoLongerLive) {
    RecordingsFixture memos(RecordingsFixture::Store::CloudTitled);
    memos.AddRecording(700000000.0, 60.0, "Kept.m4a", "Kept");
    memos.AddRecording(700000100.0, 30.0, "Gone.m4a", "Gone");
    memos.EvictLast(702592100.0);
    ASSERT_TRUE(backup_.AddDatabase(kMedia, "Media/Recordings/CloudRecordings.db", memos.Sql()));
    for (const char* name : {"Media/Recordings/Kept.m4a", "Media/Recordings/Gone.m4a"}) {
        backup_.builder().AddFile(kMedia, name, RecordingsFixture::AudioBytes(300));
    }
    BackupDevice* device = backup_.AnalyzedOnce();

    EXPECT_EQ(Items(backup_.List(CT_VOICE_MEMO).get(), {"title"}),
              std::vector<std::string>{"Kept"});
    // The store keeps when a recording goes for good, not when it was deleted.
    EXPECT_EQ(Items(fixture::DeletedContentList(device, CT_VOICE_MEMO).get(),
                    {"title", "name", "deleted_from", "deleted_date"}),
              std::vector<std::string>{"Gone|Gone.m4a|recently-deleted|"});
}

// iOS 16 and later keep a deleted message for about 30 days: it leaves its conversation in
// the live list and comes back in the deleted list under the same conversation, with its
// deletion date and, when the phone took it out of the row, its text from the parts.
TEST_P(RecentlyDeletedTest, RecentlyDeletedMessagesLeaveTheLiveConversation) {
    fixture::SmsFixture sms(fixture::SmsFixture::Columns::Edits);
    const int64_t ann = sms.AddChat("+15551234567");
    sms.AddMessage(ann, "Kept", 700000000, 1);
    sms.AddMessage(ann, "Regretted", 700000060, 1);
    sms.RecentlyDelete(sms.LastMessage(), 700000500LL * 1000000000LL);
    sms.AddMessage(ann, "", 700000120, 0);
    sms.RecentlyDelete(sms.LastMessage(), 700000600LL * 1000000000LL,
                       fixture::TypedStreamBody("Moved to the parts"));
    ASSERT_TRUE(backup_.AddDatabase("HomeDomain", "Library/SMS/sms.db", sms.Sql()));
    BackupDevice* device = backup_.AnalyzedOnce();

    PlistPtr live = backup_.List(CT_SMS);
    ASSERT_EQ(plist_array_get_size(live.get()), 1u);
    EXPECT_EQ(Items(plist_dict_get_item(plist_array_get_item(live.get(), 0), "message"), {"text"}),
              std::vector<std::string>{"Kept"});
    PlistPtr deleted = fixture::DeletedContentList(device, CT_SMS);
    ASSERT_EQ(plist_array_get_size(deleted.get()), 1u);
    plist_t conversation = plist_array_get_item(deleted.get(), 0);
    EXPECT_EQ(DictString(conversation, "id"), "+15551234567");
    EXPECT_EQ(DictString(conversation, "deleted_from"), "recently-deleted");
    EXPECT_EQ(Items(plist_dict_get_item(conversation, "message"),
                    {"text", "deleted_from", "deleted_date", "deleted_date_iso"}),
              (std::vector<std::string>{
                  "Regretted|recently-deleted|" + Date2001Text(700000500) + "|2023-03-08T20:35:00Z",
                  "Moved to the parts|recently-deleted|" + Date2001Text(700000600) +
                      "|2023-03-08T20:36:40Z"}));
}

TEST_P(RecentlyDeletedTest, KindsWithNothingDeletedGiveEmptyListsAndBadRequestsNull) {
    BackupDevice* device = backup_.AnalyzedOnce();
    for (int type = CT_CALL_HISTORY; type <= CT_PHOTO; ++type) {
        PlistPtr list = fixture::DeletedContentList(device, static_cast<iDeviceContentType>(type));
        ASSERT_NE(list, nullptr) << type;
        EXPECT_EQ(plist_array_get_size(list.get()), 0u) << type;
    }
    EXPECT_EQ(fixture::DeletedContentList(device, static_cast<iDeviceContentType>(11)), nullptr);
    EXPECT_EQ(fixture::DeletedContentList(nullptr, CT_NOTE), nullptr);
    fixture::DevicePtr listed = fixture::ListedDevice(backup_.builder().BackupPath(), GetParam());
    EXPECT_EQ(fixture::DeletedContentList(listed.get(), CT_NOTE), nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothManifests, RecentlyDeletedTest,
                         ::testing::Values(ManifestKind::Mbdb, ManifestKind::Db));

}  // namespace
