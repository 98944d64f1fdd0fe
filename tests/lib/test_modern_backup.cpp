// A backup of a modern phone with every newer store at once: each kind finds its items,
// and reading all of them leaves the backup folder exactly as it was.
#include <dirent.h>
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "base/quarn_handles.h"
#include "fixture/backup_builder.h"
#include "fixture/content_list_helpers.h"
#include "fixture/notes_fixture.h"
#include "fixture/photos_fixture.h"
#include "fixture/recordings_fixture.h"
#include "fixture/reminders_fixture.h"
#include "fixture/sms_fixture.h"

namespace {

using fixture::ManifestKind;

// Every entry under folder: its bytes (files), "<dir>" (folders), with mode and mtime.
void Snapshot(const std::string& folder, std::map<std::string, std::string>& out) {
    DIR* dir = opendir(folder.c_str());
    ASSERT_NE(dir, nullptr) << folder;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        struct stat info;
        ASSERT_EQ(lstat(path.c_str(), &info), 0) << path;
        const std::string meta = std::to_string(info.st_mode) + "/" +
                                 std::to_string(info.st_mtim.tv_sec) + "." +
                                 std::to_string(info.st_mtim.tv_nsec) + "/";
        if (S_ISDIR(info.st_mode)) {
            out[path] = meta + "<dir>";
            Snapshot(path, out);
        } else {
            out[path] = meta + fixture::ReadFile(path);
        }
    }
    closedir(dir);
}

TEST(ModernBackup, EveryNewStoreIsReadAndTheBackupStaysByteForByteUnchanged) {
    fixture::DeviceBackup backup(ManifestKind::Db);
    fixture::SmsFixture sms;
    int64_t ann = sms.AddChat("+4917012345678");
    sms.AddBodyMessage(ann, nullptr, fixture::TypedStreamBody("Body only"), 700000000, 0);
    ASSERT_TRUE(backup.AddDatabase("HomeDomain", "Library/SMS/sms.db", sms.Sql()));

    fixture::PhotosFixture photos(fixture::PhotosFixture::Schema::Asset);
    photos.AddAsset("DCIM/100APPLE", "IMG_0001.HEIC");
    photos.AddAsset("PhotoData/Mutations", "Edit.jpg");
    ASSERT_TRUE(
        backup.AddDatabase("CameraRollDomain", "Media/PhotoData/Photos.sqlite", photos.Sql()));
    backup.builder().AddFile("CameraRollDomain", "Media/DCIM/100APPLE/IMG_0001.HEIC",
                             fixture::PhotosFixture::JpegBytes(64));
    backup.builder().AddFile("CameraRollDomain", "Media/PhotoData/Mutations/Edit.jpg",
                             fixture::PhotosFixture::JpegBytes(64));

    for (auto generation : {fixture::RemindersFixture::Generation::Ios13,
                            fixture::RemindersFixture::Generation::Later}) {
        fixture::RemindersFixture store(generation);
        fixture::ReminderRow row;
        row.title = "Call back";
        store.AddReminder(row);
        const std::string id =
            generation == fixture::RemindersFixture::Generation::Ios13 ? "A" : "B";
        ASSERT_TRUE(backup.AddDatabase("HomeDomain", fixture::RemindersFixture::StorePath(id),
                                       store.Sql()));
    }

    fixture::RecordingsFixture memos(fixture::RecordingsFixture::Store::CloudTitled);
    memos.AddRecording(700000000.0, 12.0, "20230307 090000.m4a", nullptr);
    const char group[] = "AppDomainGroup-group.com.apple.VoiceMemos.shared";
    ASSERT_TRUE(backup.AddDatabase(group, "Recordings/CloudRecordings.db", memos.Sql()));
    backup.builder().AddFile(group, "Recordings/20230307 090000.m4a",
                             fixture::RecordingsFixture::AudioBytes(64));

    fixture::NoteStoreFixture notes(fixture::NoteStoreFixture::Generation::Ios15);
    notes.AddModernNote(std::nullopt, std::nullopt, 600000000.0, 600000100.0, "Locked", "encrypted",
                        true);
    ASSERT_TRUE(backup.AddDatabase("AppDomainGroup-group.com.apple.notes", "NoteStore.sqlite",
                                   notes.Sql()));
    ASSERT_TRUE(backup.Analyze());

    std::map<std::string, std::string> before;
    Snapshot(backup.builder().BackupPath() + ".", before);
    ASSERT_FALSE(HasFailure());
    for (iDeviceContentType type :
         {CT_SMS, CT_CAMERA_ROLL, CT_PHOTO, CT_REMINDER, CT_VOICE_MEMO, CT_NOTE}) {
        PlistPtr list = backup.List(type);
        ASSERT_NE(list, nullptr) << type;
        EXPECT_GE(plist_array_get_size(list.get()), 1u) << type;
    }
    for (int type = CT_CALL_HISTORY; type <= CT_PHOTO; ++type) {
        backup.List(static_cast<iDeviceContentType>(type));
    }
    std::map<std::string, std::string> after;
    Snapshot(backup.builder().BackupPath() + ".", after);
    EXPECT_EQ(before.size(), after.size());
    EXPECT_TRUE(before == after);
}

}  // namespace
