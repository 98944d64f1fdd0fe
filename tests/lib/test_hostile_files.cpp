// Links and FIFOs where a backup's files should be: the file queries take regular files
// only, nothing outside the backup is read, nothing blocks, and the backup tree (with the
// files the links point to) stays byte-for-byte as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/backup_database.h"
#include "base/gz_decompress.h"
#include "base/plist_file.h"
#include "base/quarn_handles.h"
#include "base/vq_tool.h"
#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "fixture/hostile_files.h"
#include "fixture/photos_fixture.h"
#include "fixture/plist_text.h"
#include "fixture/recordings_fixture.h"
#include "fixture/safari_fixture.h"
#include "fixture/sms_fixture.h"
#include "manifest/backup_manifest.h"
#include "manifest/manifest_db.h"
#include "manifest/mbdb.h"
#include "manifest_views.h"
#include "service/backup_analysis.h"
#include "service/backup_discovery.h"

namespace {

using fixture::FinishesWithin;
using fixture::kNoHangDeadline;
using fixture::ManifestKind;

const char kSecret[] = "secret bytes from outside the backup";

struct Case {
    const char* name;
    int exists;
    uint64_t size;
    bool opens;
};

}  // namespace

TEST(VqToolFiles, OnlyRegularFilesExistHaveASizeAndOpenAsFilesOrDatabases) {
    fixture::TempDir tmp;
    ASSERT_TRUE(fixture::WriteFile(tmp.Path("file"), "abc"));
    ASSERT_TRUE(fixture::WriteFile(tmp.Path("empty"), ""));
    ASSERT_TRUE(fixture::WriteFile(tmp.Path("outside"), kSecret));
    ASSERT_TRUE(fixture::ReplaceWithLink(tmp.Path("link-to-file"), tmp.Path("outside")));
    ASSERT_TRUE(fixture::ReplaceWithLink(tmp.Path("link-to-zero"), "/dev/zero"));
    ASSERT_TRUE(fixture::ReplaceWithLink(tmp.Path("dangling"), tmp.Path("gone")));
    ASSERT_TRUE(fixture::ReplaceWithFifo(tmp.Path("fifo")));
    ASSERT_TRUE(fixture::MakeDirs(tmp.Path("folder")));
    ASSERT_TRUE(fixture::WriteFile(tmp.Path("folder/inner"), "inner"));
    // A backup's own folder may be reached through a link: files below it still count.
    ASSERT_TRUE(fixture::ReplaceWithLink(tmp.Path("linked-folder"), tmp.Path("folder")));
    const Case cases[] = {
        {"file", 1, 3, true},
        {"empty", 1, 0, true},
        {"link-to-file", 0, 0, false},
        {"link-to-zero", 0, 0, false},
        {"dangling", 0, 0, false},
        {"fifo", 0, 0, false},
        {"folder", 0, 0, false},
        {"missing", 0, 0, false},
        {"linked-folder/inner", 1, 5, true},
    };
    EXPECT_TRUE(FinishesWithin(kNoHangDeadline, {tmp.Path("fifo")}, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string path = tmp.Path(c.name);
            EXPECT_EQ(VQIsFileExists(path.c_str()), c.exists);
            EXPECT_EQ(VQGetFileSize(path.c_str()), c.size);
            FilePtr file(VQOpenRegularFile(path.c_str()));
            EXPECT_EQ(file != nullptr, c.opens);
            FilePtr read(Quarnfopen(path.c_str(), "rb"));
            EXPECT_EQ(read != nullptr, c.opens);
            EXPECT_EQ(ReadPlist(path.c_str()), nullptr);
            EXPECT_EQ(OpenBackupDatabase(path) != nullptr, c.opens);
        }
        EXPECT_EQ(VQIsFileExists(nullptr), 0);
        EXPECT_EQ(VQOpenRegularFile(nullptr), nullptr);
    }));
}

class HostileFiles : public ::testing::TestWithParam<ManifestKind> {
  protected:
    HostileFiles() : home_(tmp_.path()), root_(home_.BackupRoot()) {}

    std::string Outside(const std::string& name) { return tmp_.Path("outside/" + name); }

    fixture::TempDir tmp_;
    fixture::ScopedHome home_;
    std::string root_;
};

TEST_P(HostileFiles, LinksAndFifosAreNeitherFollowedNorBlockedOn) {
    ASSERT_TRUE(fixture::MakeDirs(Outside("")));
    ASSERT_TRUE(fixture::WriteFile(Outside("secret.jpg"), kSecret));
    fixture::SmsFixture sms;
    sms.AddMessage(sms.AddChat("+15551234"), "a message from outside", 599529600, 1);
    ASSERT_TRUE(sms.Write(Outside("sms.db")));
    fixture::PlistDict outsideInfo;
    outsideInfo.SetString("Device Name", "Outside");
    ASSERT_TRUE(fixture::WriteFile(Outside("Info.plist"),
                                   outsideInfo.Serialize(fixture::PlistFormat::Xml)));

    const char kRoll[] = "CameraRollDomain";
    fixture::PhotosFixture photos;
    for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG", "IMG_0004.JPG"}) {
        photos.AddAsset("DCIM/100APPLE", name);
    }
    fixture::RecordingsFixture memos;
    memos.AddRecording(410000000, 65.9, "/var/mobile/Media/Recordings/a.m4a", "Talk");
    std::string photosDb = tmp_.Path("Photos.sqlite");
    std::string memosDb = tmp_.Path("Recordings.db");
    ASSERT_TRUE(photos.Write(photosDb));
    ASSERT_TRUE(memos.Write(memosDb));
    fixture::SafariHistoryPlist history;
    history.AddEntry("https://example.org/", "Example", "400000000.0", 1);

    fixture::BackupBuilder builder(root_ + "/hostile", GetParam());
    builder.AddFileFromDisk(kRoll, "Media/PhotoData/Photos.sqlite", photosDb)
        .AddFileFromDisk("MediaDomain", "Media/Recordings/Recordings.db", memosDb)
        .AddFile("MediaDomain", "Media/Recordings/a.m4a", "audio")
        .AddFile("HomeDomain", "Library/SMS/sms.db", "")
        .AddFile("HomeDomain", "Library/AddressBook/AddressBook.sqlitedb", "")
        .AddFile("HomeDomain", "Library/Safari/History.plist",
                 history.Serialize(fixture::PlistFormat::Binary))
        .SetInfoPlist(outsideInfo)
        .SetManifestPlist(fixture::PlistDict().SetBool("IsEncrypted", false));
    for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG", "IMG_0004.JPG"}) {
        builder.AddFile(kRoll, std::string("Media/DCIM/100APPLE/") + name, "jpeg bytes");
    }
    ASSERT_TRUE(builder.Write());
    auto stored = [&](const char* domain, const char* path) {
        return builder.StoredPath(domain, path);
    };
    const std::string backup = builder.BackupPath();
    std::vector<std::string> fifos = {backup + "Manifest.plist",
                                      stored(kRoll, "Media/DCIM/100APPLE/IMG_0004.JPG"),
                                      stored("MediaDomain", "Media/Recordings/Recordings.db"),
                                      stored("HomeDomain", "Library/Safari/History.plist")};
    for (const std::string& fifo : fifos) ASSERT_TRUE(fixture::ReplaceWithFifo(fifo));
    ASSERT_TRUE(fixture::ReplaceWithLink(backup + "Info.plist", Outside("Info.plist")));
    ASSERT_TRUE(
        fixture::ReplaceWithLink(stored("HomeDomain", "Library/SMS/sms.db"), Outside("sms.db")));
    ASSERT_TRUE(fixture::ReplaceWithLink(
        stored("HomeDomain", "Library/AddressBook/AddressBook.sqlitedb"), "/dev/zero"));
    ASSERT_TRUE(fixture::ReplaceWithLink(stored(kRoll, "Media/DCIM/100APPLE/IMG_0002.JPG"),
                                         Outside("secret.jpg")));
    ASSERT_TRUE(
        fixture::ReplaceWithLink(stored(kRoll, "Media/DCIM/100APPLE/IMG_0003.JPG"), "/dev/zero"));
    const std::string before = fixture::TreeSnapshot(tmp_.path());

    EXPECT_TRUE(FinishesWithin(kNoHangDeadline, fifos, [&] {
        BackupDevice* list = GetBackupDeviceList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->next, nullptr);
        EXPECT_EQ(list->deviceName, nullptr);  // Info.plist is a link to another list
        FreeBackupDevice(list);

        fixture::DevicePtr device = fixture::AnalyzedDevice(builder);
        std::vector<std::vector<std::string>> texts;
        for (int type = CT_CALL_HISTORY; type <= CT_PHOTO; ++type) {
            PlistPtr content(GetContentList(device.get(), static_cast<iDeviceContentType>(type)));
            texts.push_back(content ? fixture::AllStrings(content.get())
                                    : std::vector<std::string>{});
        }
        for (int type : {CT_CONTACT, CT_SMS, CT_SMS_ATTACHMENT, CT_SAFARI, CT_VOICE_MEMO}) {
            EXPECT_TRUE(texts[type].empty()) << type;
        }
        const std::vector<std::string>& roll = texts[CT_CAMERA_ROLL];
        ASSERT_GE(roll.size(), 4u);
        EXPECT_EQ(std::count(roll.begin(), roll.end(), "file_name"), 1);
        EXPECT_EQ(roll[1], "IMG_0001.JPG");
        EXPECT_EQ(roll[3], stored(kRoll, "Media/DCIM/100APPLE/IMG_0001.JPG"));
    }));
    EXPECT_EQ(fixture::TreeSnapshot(tmp_.path()), before);
}

TEST_P(HostileFiles, AManifestThatIsALinkOrAFifoIsNoManifest) {
    fixture::BackupBuilder real(tmp_.Path("real"), GetParam());
    real.AddFile("HomeDomain", "Library/SMS/sms.db", "");
    ASSERT_TRUE(real.Write());
    const char* manifest = GetParam() == ManifestKind::Db ? "Manifest.db" : "Manifest.mbdb";
    fixture::BackupBuilder linked(root_ + "/linked", GetParam());
    fixture::BackupBuilder fifo(root_ + "/fifo", GetParam());
    ASSERT_TRUE(linked.Write());
    ASSERT_TRUE(fifo.Write());
    ASSERT_TRUE(
        fixture::ReplaceWithLink(linked.BackupPath() + manifest, real.BackupPath() + manifest));
    const std::string fifoPath = fifo.BackupPath() + manifest;
    ASSERT_TRUE(fixture::ReplaceWithFifo(fifoPath));
    const std::string before = fixture::TreeSnapshot(tmp_.path());

    EXPECT_TRUE(FinishesWithin(kNoHangDeadline, {fifoPath}, [&] {
        EXPECT_EQ(GetBackupDeviceList(), nullptr);
        for (const fixture::BackupBuilder* builder : {&linked, &fifo}) {
            int result = -1;
            fixture::DevicePtr device = fixture::AnalyzedDevice(*builder, &result);
            EXPECT_EQ(result, 0);
            PlistPtr messages(GetContentList(device.get(), CT_SMS));
            EXPECT_TRUE(messages == nullptr || plist_array_get_size(messages.get()) == 0);
        }
    }));
    EXPECT_EQ(fixture::TreeSnapshot(tmp_.path()), before);
}

INSTANTIATE_TEST_SUITE_P(BothManifests, HostileFiles,
                         ::testing::Values(ManifestKind::Db, ManifestKind::Mbdb),
                         [](const ::testing::TestParamInfo<ManifestKind>& info) {
                             return info.param == ManifestKind::Db ? "ManifestDb" : "Mbdb";
                         });

TEST(FileIdentifiers, OnlyNamesOfFilesInsideTheBackupFolderCount) {
    const struct {
        std::string id;
        bool accepted;
    } cases[] = {
        {"3d0d7e5fb2ce288813306e4d4636395e047a3d28", true},
        {"ab", true},
        {"", false},
        {"..outside", false},
        {".hidden", false},
        {"..", false},
        {"ab/../../outside", false},
        {"ab/cd", false},
        {std::string("ab\0cd", 5), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BackupManifest::IsFileIdentifier(c.id), c.accepted) << c.id;
    }
}

TEST(FileIdentifiers, ManifestDbRowsThatWouldLeaveTheFolderAreDropped) {
    fixture::TempDir tmp;
    fixture::BackupBuilder builder(tmp.Path("backup"), ManifestKind::Db);
    // Each identifier names a real file when resolved as <backup>/<first two>/<id>; all but
    // the plain one lie outside the backup or are not the identifier's own file.
    const std::string ids[] = {"..outside", ".hidden-file", "ab"};
    const char* paths[] = {"Library/SMS/sms.db", "Library/Notes/notes.sqlite",
                           "Library/AddressBook/AddressBook.sqlitedb"};
    for (size_t i = 0; i < 3; ++i) {
        fixture::FileEntry entry;
        entry.domain = "HomeDomain";
        entry.relativePath = paths[i];
        entry.fileID = ids[i];
        entry.contents = "a file";
        builder.Add(entry);
    }
    builder.AddManifestSql(
        "INSERT INTO Files VALUES (CAST(X'6364006566' AS TEXT), 'HomeDomain', "
        "'Library/Calendar/Calendar.sqlitedb', 1, NULL);");
    ASSERT_TRUE(builder.Write());
    ASSERT_TRUE(fixture::MakeDirs(builder.BackupPath() + "cd"));
    ASSERT_TRUE(fixture::WriteFile(builder.BackupPath() + "cd/cd", "what a cut id would name"));
    ASSERT_EQ(fixture::ReadFile(tmp.Path("..outside")), "a file");  // outside the backup

    ManifestDb reader;
    ASSERT_EQ(reader.ReadDb(builder.BackupPath().c_str()), 1);
    ASSERT_EQ(views::Present(reader).size(), 1u);
    EXPECT_EQ(views::Present(reader)[0]->fileID, "ab");
    EXPECT_TRUE(reader.FileIDs(DatabaseKey::Sms).empty());
    EXPECT_TRUE(reader.FileIDs(DatabaseKey::Note).empty());
    EXPECT_TRUE(reader.FileIDs(DatabaseKey::Calendar).empty());
    EXPECT_EQ(reader.FileIDs(DatabaseKey::Contact), std::vector<std::string>{"ab"});
}

TEST(FileIdentifiers, MbdbNamesEveryFileByItsDigestWhateverItsPath) {
    fixture::TempDir tmp;
    fixture::BackupBuilder builder(tmp.Path("backup"), ManifestKind::Mbdb);
    builder.AddFile("..", "../../Library/SMS/sms.db", "a file");
    ASSERT_TRUE(builder.Write());
    Mbdb reader;
    ASSERT_EQ(reader.ReadMBDB(builder.BackupPath().c_str()), 1);
    ASSERT_EQ(views::Present(reader).size(), 1u);
    const std::string id(views::Present(reader)[0]->fileID);
    EXPECT_EQ(id, fixture::FileIdFor("..", "../../Library/SMS/sms.db"));
    EXPECT_TRUE(BackupManifest::IsFileIdentifier(id));
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
}
