/*
 * Device databases go into a scratch folder first and are copied into the backup by the
 * builder; the pictures are drawn once and copied from disk, so the builder never holds
 * 400 MB in memory. A marker file written last tells a finished backup from one that a
 * killed run left behind.
 */
#include "speed_backup.h"

#include <unistd.h>
#include <wx/image.h>

#include <cstdio>
#include <string>
#include <vector>

#include "demo_media.h"
#include "fixture/address_book_fixture.h"
#include "fixture/backup_builder.h"
#include "fixture/call_history_fixture.h"
#include "fixture/photos_fixture.h"
#include "fixture/sms_fixture.h"

namespace {

const char kFolder[] = "00008110-000A1B2C3D4E5F60";
const char kMarker[] = "/.complete";
const int kDistinctPictures = 8;

std::string BackupFolder(const std::string& home) {
    return home + "/Library/Application Support/MobileSync/Backup/" + kFolder;
}

template <typename Builder>
bool AddDatabase(fixture::BackupBuilder& backup, const fixture::TempDir& scratch,
                 const char* domain, const char* path, const Builder& database) {
    const std::string file = scratch.Path(std::to_string(std::hash<std::string>()(path)) + ".db");
    if (!database.Write(file)) {
        std::fprintf(stderr, "could not write %s\n", path);
        return false;
    }
    backup.AddFileFromDisk(domain, path, file);
    return true;
}

bool AddPictures(fixture::BackupBuilder& backup, const fixture::TempDir& scratch) {
    const DemoMedia::Scene scenes[] = {DemoMedia::Scene::Sunset, DemoMedia::Scene::Mountains,
                                       DemoMedia::Scene::Meadow, DemoMedia::Scene::Beach};
    std::string drawn[kDistinctPictures];
    for (int i = 0; i < kDistinctPictures; ++i) {
        const bool portrait = i % 2 == 1;
        const std::string bytes =
            DemoMedia::Picture(scenes[i % 4], portrait ? 1200 : 1600, portrait ? 1600 : 1200,
                               DemoMedia::Format::Jpeg, i);
        drawn[i] = scratch.Path("picture" + std::to_string(i) + ".jpg");
        if (bytes.empty() || !fixture::WriteFile(drawn[i], bytes)) {
            std::fprintf(stderr, "could not draw the pictures\n");
            return false;
        }
    }
    fixture::PhotosFixture photos(fixture::PhotosFixture::Schema::GenericAsset);
    for (int i = 0; i < SpeedBackup::kPictures; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "IMG_%04d.JPG", i + 1);
        const std::string folder = "DCIM/" + std::to_string(100 + i / 1000) + "APPLE";
        photos.AddAsset(folder.c_str(), name);
        backup.AddFileFromDisk("CameraRollDomain", "Media/" + folder + "/" + name,
                               drawn[i % kDistinctPictures]);
    }
    return AddDatabase(backup, scratch, "CameraRollDomain", "Media/PhotoData/Photos.sqlite",
                       photos);
}

const char kCameraRollFolder[] = "00008110-000C4A3E4A11F0E1";
const char kConversationFolder[] = "00008110-000E5A7B3C9D1F22";

bool MakeFolders(const std::string& path) {
    return fixture::MakeDirs(path.substr(0, path.rfind('/')));
}

// Eight 4032 x 3024 camera JPEGs with EXIF thumbnails under home/pictures, drawn once per
// home; every other one held upright: stored sideways with orientation 6, as phones do.
bool DrawCameraPictures(const std::string& home, std::vector<std::string>* drawn) {
    const DemoMedia::Scene scenes[] = {DemoMedia::Scene::Sunset, DemoMedia::Scene::Mountains,
                                       DemoMedia::Scene::Meadow, DemoMedia::Scene::Beach};
    for (int i = 0; i < kDistinctPictures; ++i) {
        const bool portrait = i % 2 == 1;
        const std::string bytes =
            DemoMedia::Picture(scenes[i % 4], portrait ? 3024 : 4032, portrait ? 4032 : 3024,
                               DemoMedia::Format::Jpeg, i, portrait ? 6 : 1);
        drawn->push_back(home + "/pictures/picture" + std::to_string(i) + ".jpg");
        if (bytes.empty() || !MakeFolders(drawn->back()) ||
            !fixture::WriteFile(drawn->back(), bytes)) {
            std::fprintf(stderr, "could not draw the pictures\n");
            return false;
        }
    }
    return true;
}

// Gives each file of paths (stored missing) the bytes of one of the drawn pictures, in
// turn, as a hard link, so that thousands of 12-megapixel pictures take the disk of eight.
bool LinkPictures(const fixture::BackupBuilder& backup, const char* domain,
                  const std::vector<std::string>& paths, const std::vector<std::string>& drawn) {
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string stored = backup.StoredPath(domain, paths[i]);
        if (!MakeFolders(stored) || link(drawn[i % drawn.size()].c_str(), stored.c_str()) != 0) {
            return false;
        }
    }
    return true;
}

void SetIdentity(fixture::BackupBuilder& backup, const char* name) {
    const int64_t date = fixture::Seconds2001(2024, 12, 1, 9, 30, 0);
    backup.SetInfoPlist(fixture::PlistDict()
                            .SetString("Device Name", name)
                            .SetString("Product Name", "iPhone 15")
                            .SetString("Product Type", "iPhone15,4")
                            .SetString("Product Version", "17.6.1")
                            .SetString("Serial Number", "T1M1NGPH0NE1")
                            .SetDate("Last Backup Date", date));
    backup.SetManifestPlist(fixture::PlistDict().SetBool("IsEncrypted", false));
}

// Whether the backup in folder is still to be written (no marker yet); says so when it is.
bool ToWrite(const std::string& folder, const char* what, const char* howLong) {
    if (!fixture::ReadFile(folder + kMarker).empty()) {
        return false;
    }
    wxInitAllImageHandlers();
    std::printf("Writing the %s backup into %s (%s)...\n", what, folder.c_str(), howLong);
    std::fflush(stdout);
    return true;
}

// Ends the writing of a backup: the marker once all is written, else a message.
bool Finish(bool written, const std::string& folder, const char* what) {
    written = written && fixture::WriteFile(folder + kMarker, "complete\n");
    if (!written) {
        std::fprintf(stderr, "the %s backup could not be written\n", what);
    }
    return written;
}

}  // namespace

bool SpeedBackup::EnsureCameraRoll(const std::string& home) {
    const std::string folder =
        home + "/Library/Application Support/MobileSync/Backup/" + kCameraRollFolder;
    if (!ToWrite(folder, "camera-roll", "a few minutes")) {
        return true;
    }
    fixture::TempDir scratch;
    std::vector<std::string> drawn;
    if (!DrawCameraPictures(home, &drawn)) return false;
    fixture::BackupBuilder backup(folder, fixture::ManifestKind::Db);
    SetIdentity(backup, "Camera iPhone");
    fixture::PhotosFixture photos(fixture::PhotosFixture::Schema::GenericAsset);
    std::vector<std::string> paths;
    for (int i = 0; i < kCameraRollPictures; ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "IMG_%04d.JPG", i + 1);
        const std::string directory = "DCIM/" + std::to_string(100 + i / 1000) + "APPLE";
        photos.AddAsset(directory.c_str(), name);
        paths.push_back("Media/" + directory + "/" + name);
        backup.AddMissingFile("CameraRollDomain", paths.back());
    }
    const bool written =
        AddDatabase(backup, scratch, "CameraRollDomain", "Media/PhotoData/Photos.sqlite", photos) &&
        backup.Write() && LinkPictures(backup, "CameraRollDomain", paths, drawn);
    return Finish(written, folder, "camera-roll");
}

bool SpeedBackup::EnsureConversation(const std::string& home) {
    const std::string folder =
        home + "/Library/Application Support/MobileSync/Backup/" + kConversationFolder;
    if (!ToWrite(folder, "conversation", "a minute")) {
        return true;
    }
    fixture::TempDir scratch;
    std::vector<std::string> drawn;
    if (!DrawCameraPictures(home, &drawn)) return false;
    fixture::BackupBuilder backup(folder, fixture::ManifestKind::Db);
    SetIdentity(backup, "Conversation iPhone");
    // The fixture's attachment names: "~/Library/SMS/Attachments/g/<i>/IMG_<i>.JPG".
    std::vector<std::string> paths;
    for (int i = 0; i < kConversationMessages; i += kConversationPictureEvery) {
        const std::string n = std::to_string(i);
        paths.push_back("Library/SMS/Attachments/g/" + n + "/IMG_" + n + ".JPG");
        backup.AddMissingFile("MediaDomain", paths.back());
    }
    const bool written =
        AddDatabase(
            backup, scratch, "HomeDomain", "Library/SMS/sms.db",
            fixture::SmsFixture::GeneratedWithLinks(
                kConversationMessages, 1, kConversationPictureEvery, kConversationReactionEvery)) &&
        AddDatabase(backup, scratch, "HomeDomain", "Library/AddressBook/AddressBook.sqlitedb",
                    fixture::AddressBookFixture::Generated(1, 2)) &&
        backup.Write() && LinkPictures(backup, "MediaDomain", paths, drawn);
    return Finish(written, folder, "conversation");
}

bool SpeedBackup::Ensure(const std::string& home) {
    const std::string folder = BackupFolder(home);
    if (!ToWrite(folder, "timing", "about a minute")) {
        return true;
    }
    fixture::TempDir scratch;
    fixture::BackupBuilder backup(folder, fixture::ManifestKind::Db);
    SetIdentity(backup, "Timing iPhone");
    const bool written =
        AddDatabase(backup, scratch, "HomeDomain", "Library/SMS/sms.db",
                    fixture::SmsFixture::Generated(kMessages, kConversations)) &&
        AddDatabase(backup, scratch, "HomeDomain", "Library/AddressBook/AddressBook.sqlitedb",
                    fixture::AddressBookFixture::Generated(kContacts, 2)) &&
        AddDatabase(backup, scratch, "HomeDomain", "Library/CallHistoryDB/CallHistory.storedata",
                    fixture::CallHistoryStoreFixture::Generated(kCalls, kContacts)) &&
        AddPictures(backup, scratch) && backup.Write();
    return Finish(written, folder, "timing");
}
