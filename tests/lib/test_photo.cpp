// Photo extractor against Photos.sqlite files and picture files built by the tests: the
// camera-roll split, the file lookup of each manifest kind, both schemas, null against
// empty.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/quarn_handles.h"
#include "base/vq_tool.h"
#include "fixture/analyzed_device.h"
#include "fixture/backup_builder.h"
#include "fixture/content_list_helpers.h"
#include "fixture/photos_fixture.h"
#include "kinds/kind.h"
#include "kinds/photo.h"
#include "manifest/manifest_db.h"
#include "manifest/mbdb.h"
#include "manifest_views.h"

namespace {

using fixture::ManifestKind;
using fixture::PhotosFixture;

const char kPhotosDb[] = "Media/PhotoData/Photos.sqlite";
const char kDomain[] = "CameraRollDomain";

using Picture = fixture::ListedFile;

std::vector<std::string> Names(const std::vector<Picture>& pictures) {
    std::vector<std::string> names;
    for (const Picture& p : pictures) names.push_back(p.fileName);
    return names;
}

class PhotoTest : public ::testing::TestWithParam<ManifestKind> {
  protected:
    PhotoTest() : backup_(GetParam()) {}

    void Add(const PhotosFixture& photos) {
        ASSERT_TRUE(backup_.AddDatabase(kDomain, kPhotosDb, photos.Sql()));
    }
    void AddPicture(const std::string& relativePath, size_t size) {
        backup_.builder().AddFile(kDomain, relativePath, PhotosFixture::JpegBytes(size));
    }
    PlistPtr Request(int flag) {
        BackupDevice* device = backup_.AnalyzedOnce();
        return PlistPtr(device->photo->FindContent(device, flag));
    }
    std::vector<Picture> Read(int flag) {
        PlistPtr list = Request(flag);
        EXPECT_NE(list, nullptr);
        return list ? fixture::ListedFiles(list.get()) : std::vector<Picture>{};
    }
    std::string Stored(const std::string& relativePath) {
        return backup_.StoredPath(kDomain, relativePath);
    }

    fixture::DeviceBackup backup_;
};

TEST_P(PhotoTest, CameraRollAndOtherPhotosAreSplit) {
    PhotosFixture photos;
    photos.AddAsset("DCIM/100APPLE", "IMG_0001.JPG");
    photos.AddAsset("PhotoStreamsData/123/100APPLE", "IMG_0002.JPG");
    photos.AddAsset("dcim/100APPLE", "IMG_0003.JPG");  // the marker is case-sensitive
    Add(photos);
    AddPicture("Media/DCIM/100APPLE/IMG_0001.JPG", 2000);
    AddPicture("Media/PhotoStreamsData/123/100APPLE/IMG_0002.JPG", 3000);
    AddPicture("Media/dcim/100APPLE/IMG_0003.JPG", 4000);
    std::vector<Picture> roll = Read(1);
    ASSERT_EQ(roll.size(), 1u);
    EXPECT_EQ(roll[0].fileName, "IMG_0001.JPG");
    EXPECT_EQ(roll[0].path, Stored("Media/DCIM/100APPLE/IMG_0001.JPG"));
    EXPECT_EQ(roll[0].size, 2000u);
    EXPECT_EQ(roll[0].type, 1u);
    // Manifest.db camera-roll pictures carry the prefix they were looked up with.
    EXPECT_EQ(roll[0].queryPath, GetParam() == ManifestKind::Db ? "Media/DCIM/100APPLE/IMG_0001.JPG"
                                                                : "DCIM/100APPLE/IMG_0001.JPG");
    std::vector<Picture> others = Read(0);
    EXPECT_EQ(Names(others), (std::vector<std::string>{"IMG_0002.JPG", "IMG_0003.JPG"}));
    ASSERT_EQ(others.size(), 2u);
    EXPECT_EQ(others[0].path, Stored("Media/PhotoStreamsData/123/100APPLE/IMG_0002.JPG"));
    EXPECT_EQ(others[0].queryPath, "PhotoStreamsData/123/100APPLE/IMG_0002.JPG");
    EXPECT_EQ(others[0].size, 3000u);
    EXPECT_EQ(others[0].type, 0u);
}

TEST_P(PhotoTest, SubstringLookupTakesTheFirstCandidateThatIsNotEmpty) {
    PhotosFixture photos;
    photos.AddAsset("PhotoData/Sync", "IMG_0100.PNG");
    Add(photos);
    AddPicture("Media/PhotoData/Sync/IMG_0100.PNG.tmp", 0);
    AddPicture("Media/Other/PhotoData/Sync/IMG_0100.PNG", 1000);
    AddPicture("Media/Third/PhotoData/Sync/IMG_0100.PNG", 500);
    std::vector<Picture> others = Read(0);
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0].path, Stored("Media/Other/PhotoData/Sync/IMG_0100.PNG"));
    EXPECT_EQ(others[0].size, 1000u);
}

TEST_P(PhotoTest, PicturesWithoutAFileAreDropped) {
    PhotosFixture photos;
    photos.AddAsset("DCIM/100APPLE", "IMG_0404.JPG");
    photos.AddAsset("PhotoData/Sync", "lost.png");
    photos.AddAsset("PhotoData/Sync", "empty.png");
    photos.AddAsset(nullptr, "no-folder.png");
    photos.AddAsset("PhotoData", nullptr);
    Add(photos);
    AddPicture("Media/PhotoData/Sync/empty.png", 0);
    AddPicture("Media/no-folder.png", 10);
    EXPECT_EQ(Request(0), nullptr);
    EXPECT_EQ(Request(1), nullptr);
}

TEST_P(PhotoTest, OlderPhotoTableIsReadWithTheSecondQuery) {
    PhotosFixture photos(PhotosFixture::Schema::OlderPhoto);
    photos.AddAsset("DCIM/100APPLE", "IMG_0001.JPG");
    photos.AddAsset("Photos/Library", "Holiday.jpg");
    Add(photos);
    AddPicture("Media/DCIM/100APPLE/IMG_0001.JPG", 20);
    AddPicture("Media/Photos/Library/Holiday.jpg", 30);
    EXPECT_EQ(Names(Read(1)), std::vector<std::string>{"IMG_0001.JPG"});
    EXPECT_EQ(Names(Read(0)), std::vector<std::string>{"Holiday.jpg"});
}

// Libraries of iOS 14 and later: ZASSET, read only where ZGENERICASSET is absent.
TEST_P(PhotoTest, AssetTableIsReadWhenGenericAssetIsAbsent) {
    PhotosFixture photos(PhotosFixture::Schema::Asset);
    photos.AddAsset("DCIM/100APPLE", "IMG_0001.HEIC");
    photos.AddAsset("PhotoData/Mutations", "Edited.jpg");
    photos.AddAsset("DCIM/100APPLE", "Missing.HEIC");
    Add(photos);
    AddPicture("Media/DCIM/100APPLE/IMG_0001.HEIC", 20);
    AddPicture("Media/PhotoData/Mutations/Edited.jpg", 30);
    backup_.AnalyzedOnce();
    PlistPtr roll = backup_.List(CT_CAMERA_ROLL);
    PlistPtr other = backup_.List(CT_PHOTO);
    ASSERT_NE(roll, nullptr);
    ASSERT_NE(other, nullptr);
    std::vector<Picture> rollPictures = fixture::ListedFiles(roll.get());
    ASSERT_EQ(rollPictures.size(), 1u);
    EXPECT_EQ(rollPictures[0].path, Stored("Media/DCIM/100APPLE/IMG_0001.HEIC"));
    EXPECT_EQ(rollPictures[0].size, 20u);
    EXPECT_EQ(Names(fixture::ListedFiles(other.get())), std::vector<std::string>{"Edited.jpg"});
}

TEST_P(PhotoTest, AssetTableBesideGenericAssetIsNotRead) {
    PhotosFixture photos(PhotosFixture::Schema::AssetBesideGenericAsset);
    photos.AddAsset("DCIM/100APPLE", "IMG_0001.HEIC");
    Add(photos);
    AddPicture("Media/DCIM/100APPLE/IMG_0001.HEIC", 20);
    backup_.AnalyzedOnce();
    EXPECT_EQ(backup_.List(CT_CAMERA_ROLL), nullptr);
}

TEST_P(PhotoTest, BothListsComeFromOneReading) {
    PhotosFixture photos;
    photos.AddAsset("Photos/Library", "Holiday.jpg");
    Add(photos);
    AddPicture("Media/Photos/Library/Holiday.jpg", 30);
    std::vector<Picture> roll = Read(1);
    EXPECT_TRUE(roll.empty());  // empty, not null: pictures were found
    ASSERT_EQ(remove(Stored(kPhotosDb).c_str()), 0);
    EXPECT_EQ(Names(Read(0)), std::vector<std::string>{"Holiday.jpg"});
    EXPECT_EQ(Names(Read(0)), std::vector<std::string>{"Holiday.jpg"});
}

TEST_P(PhotoTest, MissingOrForeignDatabaseGivesNullForBothLists) {
    EXPECT_EQ(Request(1), nullptr);
    EXPECT_EQ(Request(0), nullptr);
    fixture::DeviceBackup backup(GetParam());
    ASSERT_TRUE(backup.AddDatabase(kDomain, kPhotosDb, "CREATE TABLE Other (x);"));
    ASSERT_TRUE(backup.Analyze());
    BackupDevice* device = backup.device();
    EXPECT_EQ(PlistPtr(device->photo->FindContent(device, 1)), nullptr);
    EXPECT_EQ(PlistPtr(device->photo->FindContent(device, 0)), nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothManifests, PhotoTest, fixture::BothManifestKinds(),
                         fixture::ManifestKindName);

// Manifest.db finds camera-roll pictures by exact path and keeps an empty file; a
// Manifest.mbdb backup looks them up by substring like any other picture.
TEST(Photo, CameraRollLookupDiffersBetweenManifestKinds) {
    for (ManifestKind kind : {ManifestKind::Db, ManifestKind::Mbdb}) {
        fixture::DeviceBackup backup(kind);
        fixture::BackupBuilder& builder = backup.builder();
        PhotosFixture photos;
        photos.AddAsset("DCIM/100APPLE", "IMG_0007.JPG");
        photos.AddAsset("DCIM/101APPLE", "IMG_0008.JPG");
        ASSERT_TRUE(backup.AddDatabase(kDomain, kPhotosDb, photos.Sql()));
        builder.AddFile(kDomain, "Media/DCIM/100APPLE/IMG_0007.JPG", "");
        builder.AddFile(kDomain, "Media/PhotoData/Thumbs/DCIM/101APPLE/IMG_0008.JPG", "thumb");
        ASSERT_TRUE(backup.Analyze());
        BackupDevice* device = backup.device();
        PlistPtr list(device->photo->FindContent(device, 1));
        ASSERT_NE(list, nullptr);
        std::vector<Picture> roll = fixture::ListedFiles(list.get());
        if (kind == ManifestKind::Db) {
            ASSERT_EQ(Names(roll), std::vector<std::string>{"IMG_0007.JPG"});
            EXPECT_EQ(roll[0].size, 0u);
            EXPECT_EQ(roll[0].path,
                      builder.StoredPath(kDomain, "Media/DCIM/100APPLE/IMG_0007.JPG"));
        } else {
            ASSERT_EQ(Names(roll), std::vector<std::string>{"IMG_0008.JPG"});
            EXPECT_EQ(roll[0].size, 5u);
        }
    }
}

// The plain scan the index replaces: the first record in manifest order whose relative
// path contains the query and whose file is not empty ("" when none).
template <class Reader>
std::string ScanFor(const BackupDevice* device, const std::string& query) {
    for (const auto* record : views::Present(*static_cast<const Reader*>(device->manifest))) {
        if (record->relativePath.find(query) == std::string::npos) continue;
        std::string path = Kind::ManifestOf(device)->BackupFilePath(record->fileID);
        if (VQGetFileSize(path.c_str()) != 0) return path;
    }
    return "";
}

// Generated backups with several candidates per picture, some empty, some pictures without
// any file: the lists match what the plain scan finds, picture for picture.
TEST(Photo, IndexedLookupMatchesThePlainScanOnGeneratedBackups) {
    std::mt19937 random(2024);
    for (ManifestKind kind : {ManifestKind::Db, ManifestKind::Mbdb}) {
        fixture::DeviceBackup backup(kind);
        fixture::BackupBuilder& builder = backup.builder();
        PhotosFixture photos;
        std::vector<std::pair<std::string, std::string>> assets;  // directory, file name
        std::set<std::string> added;
        for (int i = 0; i < 200; ++i) {
            std::string directory = (i % 2 ? "DCIM/10" : "PhotoStreamsData/7/10") +
                                    std::to_string(random() % 3) + "APPLE";
            std::string name = "IMG_" + std::to_string(random() % 80) + ".JPG";
            photos.AddAsset(directory.c_str(), name.c_str());
            assets.emplace_back(directory, name);
            std::string query = directory + "/" + name;
            const char* const places[] = {"Media/", "Media/PhotoData/Thumbnails/",
                                          "Media/PhotoData/Metadata/", "Backup/"};
            for (const char* place : places) {
                if (random() % 3 != 0) continue;
                std::string relative = place + query + (random() % 2 ? "" : "/5005.JPG");
                if (!added.insert(relative).second) continue;
                builder.AddFile(kDomain, relative, std::string(random() % 3 == 0 ? 0 : 40, 'j'));
            }
        }
        ASSERT_TRUE(backup.AddDatabase(kDomain, kPhotosDb, photos.Sql()));
        ASSERT_TRUE(backup.Analyze());
        BackupDevice* device = backup.device();
        std::vector<std::string> expected[2];
        for (const auto& [directory, name] : assets) {
            int type = directory.find("DCIM") != std::string::npos ? 1 : 0;
            std::string query = directory + "/" + name;
            std::string path;
            if (kind == ManifestKind::Mbdb) {
                path = ScanFor<Mbdb>(device, query);
            } else if (type == 0) {
                path = ScanFor<ManifestDb>(device, query);
            } else {
                const auto byPath =
                    views::ByPath(*static_cast<const ManifestDb*>(device->manifest));
                auto found = byPath.find("Media/" + query);
                if (found != byPath.end())
                    path = Kind::ManifestOf(device)->BackupFilePath(found->second->fileID);
            }
            if (!path.empty()) expected[type].push_back(name + " " + path);
        }
        for (int flag : {0, 1}) {
            PlistPtr list(device->photo->FindContent(device, flag));
            ASSERT_NE(list, nullptr);
            std::vector<std::string> found;
            for (const Picture& p : fixture::ListedFiles(list.get()))
                found.push_back(p.fileName + " " + p.path);
            EXPECT_EQ(found, expected[flag]) << "flag " << flag;
            EXPECT_GT(found.size(), 15u);
        }
    }
}

}  // namespace
