// The program against a hostile backup: the listing survives property lists whose UTF-16
// strings hold U+0000, and Recover copies nothing that is not a regular file of the
// backup: no byte from outside it, no endless /dev/zero, no wait on a FIFO.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/event.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bridge/device.h"
#include "bridge/dh_thread_event.h"
#include "bridge/domain_quarn.h"
#include "bridge/photo.h"
#include "export/domain_export.h"
#include "export/export_obj.h"
#include "export/export_result.h"
#include "export/hashed_copy.h"
#include "fixture/backup_builder.h"
#include "fixture/hostile_files.h"
#include "fixture/hostile_plist.h"
#include "service/service.h"

namespace {

using fixture::FinishesWithin;
using fixture::kNoHangDeadline;
typedef std::vector<std::string> Strings;

const char kSecret[] = "secret bytes from outside the backup";

Strings Entries(const std::string& folder) {
    Strings names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class FinishCounter : public wxEvtHandler {
  public:
    void QueueEvent(wxEvent* event) override {
        ++finished;
        if (auto* carrier = dynamic_cast<DhThreadEvent*>(event))
            delete static_cast<ExportResult*>(carrier->payload);
        delete event;
    }
    int finished = 0;
};

// A backup folder holding one regular picture and, under the other names, a link to a
// file outside, a link to /dev/zero, a FIFO, a dangling link and a folder.
class HostileSources : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fixture::MakeDirs(tmp_.Path("backup/aa")));
        ASSERT_TRUE(fixture::MakeDirs(tmp_.Path("out")));
        ASSERT_TRUE(fixture::WriteFile(tmp_.Path("outside.jpg"), kSecret));
        ASSERT_TRUE(fixture::WriteFile(Source("regular"), "picture bytes"));
        ASSERT_TRUE(fixture::ReplaceWithLink(Source("outside"), tmp_.Path("outside.jpg")));
        ASSERT_TRUE(fixture::ReplaceWithLink(Source("zero"), "/dev/zero"));
        ASSERT_TRUE(fixture::ReplaceWithFifo(Source("fifo")));
        ASSERT_TRUE(fixture::ReplaceWithLink(Source("dangling"), tmp_.Path("gone")));
        ASSERT_TRUE(fixture::MakeDirs(Source("folder")));
    }
    std::string Source(const std::string& name) { return tmp_.Path("backup/aa/" + name); }

    const Strings names_ = {"outside", "zero", "fifo", "dangling", "folder", "regular"};
    fixture::TempDir tmp_;
};

}  // namespace

TEST_F(HostileSources, ACopyIsMadeOfRegularFilesOnly) {
    const std::string before = fixture::TreeSnapshot(tmp_.Path("backup"));
    ASSERT_TRUE(fixture::MakeDirs(tmp_.Path("out")));
    const int out = open(tmp_.Path("out").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(out, 0);
    EXPECT_TRUE(FinishesWithin(kNoHangDeadline, {Source("fifo")}, [&] {
        for (const std::string& name : names_) {
            SCOPED_TRACE(name);
            HashedCopy copy;
            EXPECT_EQ(copy.Copy(Source(name), out, {name + ".jpg"}, 0),
                      name == "regular" ? HashedCopy::kCopied : HashedCopy::kSourceMissing);
        }
    }));
    close(out);
    EXPECT_EQ(Entries(tmp_.Path("out")), Strings{"regular.jpg"});
    EXPECT_EQ(fixture::ReadFile(tmp_.Path("out/regular.jpg")), "picture bytes");
    EXPECT_EQ(fixture::TreeSnapshot(tmp_.Path("backup")), before);
}

TEST_F(HostileSources, RecoverOfPicturesLeavesOnlyTheBackupsOwnBytesInTheFolder) {
    RecordList records;
    std::vector<int32_t> selection;
    for (const std::string& name : names_) {
        Photo* photo = new Photo;
        photo->path = wxString::FromUTF8(Source(name));
        photo->fileName = wxString::FromUTF8("DCIM/IMG_" + name + ".JPG");
        selection.push_back(static_cast<int32_t>(records.size()));
        records.push_back(photo);
    }
    FinishCounter handler;
    auto* order = new ExportObj;
    order->handler = &handler;
    order->records = &records;
    order->kind = CT_CAMERA_ROLL;
    order->selection = selection;
    order->outputFolder = wxString::FromUTF8(tmp_.Path("out"));
    EXPECT_TRUE(FinishesWithin(kNoHangDeadline, {Source("fifo")},
                               [&] { DomainExport::ExportData(order); }));
    EXPECT_EQ(handler.finished, 1);
    // The copy, and the manifest the export writes beside it.
    EXPECT_EQ(Entries(tmp_.Path("out")),
              (Strings{"IMG_regular.JPG", "manifest.csv", "manifest.json", "manifest.sha256"}));
    EXPECT_EQ(fixture::ReadFile(tmp_.Path("out/IMG_regular.JPG")), "picture bytes");
    for (VqBase* record : records) delete record;
}

TEST(HostileListing, APlistHoldingANulStillListsEveryBackup) {
    fixture::TempDir tmp;
    fixture::ScopedHome home(tmp.path());
    DataRecoveryService* saved = DomainQuarn::service;
    DomainQuarn::InitQuarnService();
    ASSERT_NE(DomainQuarn::service, nullptr);

    fixture::PlistDict good;
    good.SetString("Device Name", "Good phone");
    fixture::PlistDict hostile;
    hostile.SetString("Device Name", std::string("Ann") + fixture::kNul + "hidden")
        .SetString(std::string("Serial") + fixture::kNul + "Number", "x");
    const std::string bytes =
        fixture::WithUtf16Nul(hostile.Serialize(fixture::PlistFormat::Binary));
    const std::string root = home.BackupRoot();
    ASSERT_TRUE(
        fixture::BackupBuilder(root + "/a", fixture::ManifestKind::Db).SetInfoPlist(good).Write());
    ASSERT_TRUE(fixture::BackupBuilder(root + "/b", fixture::ManifestKind::Mbdb)
                    .SetInfoPlistBytes(bytes)
                    .SetManifestPlistBytes(bytes)
                    .Write());
    ASSERT_TRUE(
        fixture::BackupBuilder(root + "/c", fixture::ManifestKind::Db).SetInfoPlist(good).Write());

    std::vector<Device*> devices = DomainQuarn::GetBackupDevices();
    ASSERT_EQ(devices.size(), 3u);
    BackupDevice* list = devices.front()->backup;  // the head: devices keep the list order
    Strings names;
    for (Device* device : devices) {
        names.push_back(device->deviceName.ToStdString(wxConvUTF8));
        delete device;
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Strings{"Ann", "Good phone", "Good phone"}));
    DomainQuarn::service->FreeBackupDevice(list);
    DomainQuarn::FreeQuarnService();
    DomainQuarn::service = saved;
}
