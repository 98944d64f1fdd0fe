// The demo backup generator, run as the start script runs it, and its backups read back
// through the library: both manifest kinds, every kind present, real pictures and sound.
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "fixture/backup_builder.h"
#include "service.h"

namespace {

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

int RunGenerator(const std::string& arguments) {
    const std::string command = Quoted(std::string(KELVANE_STAGE_DIR) + "/kelvane-demo-backup") +
                                " " + arguments + " > /dev/null 2>&1";
    return std::system(command.c_str());
}

std::string Text(plist_t dict, const char* key) {
    plist_t node = plist_dict_get_item(dict, key);
    char* value = nullptr;
    if (node != nullptr) plist_get_string_val(node, &value);
    std::string text = value != nullptr ? value : "";
    free(value);
    return text;
}

}  // namespace

TEST(DemoBackup, WritesTwoBackupsThatTheLibraryReadsWhole) {
    fixture::TempDir home;
    ASSERT_EQ(RunGenerator(Quoted(home.path())), 0);
    // A second run must not touch what is there.
    EXPECT_NE(RunGenerator(Quoted(home.path())), 0);
    EXPECT_EQ(RunGenerator("--check " + Quoted(home.path())), 0);

    fixture::ScopedHome scoped(home.path());
    DataRecoveryService* service = CreateDataRecoveryService();
    BackupDevice* list = service->GetBackupDeviceList();
    std::set<int> manifestKinds;
    std::set<std::pair<int, int>> pictureSizes;
    int devices = 0;
    for (BackupDevice* device = list; device != nullptr; device = device->next) {
        ++devices;
        SCOPED_TRACE(device->deviceName != nullptr ? device->deviceName : "?");
        manifestKinds.insert(device->manifestKind);
        EXPECT_EQ(device->isEncrypted, 0);
        ASSERT_EQ(service->AnalyzeBackup(device), 1);
        for (int type : {1, 0, 4, 5, 6, 7, 2, 3, 8, 9, 10}) {
            plist_t items = service->GetContentList(device, static_cast<iDeviceContentType>(type));
            ASSERT_NE(items, nullptr) << "kind " << type;
            EXPECT_GT(plist_array_get_size(items), 0u) << "kind " << type;
            for (uint32_t i = 0; i < plist_array_get_size(items); ++i) {
                plist_t item = plist_array_get_item(items, i);
                if (type == CT_CAMERA_ROLL || type == CT_PHOTO || type == CT_SMS_ATTACHMENT) {
                    wxImage picture;
                    ASSERT_TRUE(picture.LoadFile(wxString::FromUTF8(Text(item, "path"))));
                    pictureSizes.insert({picture.GetWidth(), picture.GetHeight()});
                } else if (type == CT_VOICE_MEMO) {
                    EXPECT_EQ(fixture::ReadFile(Text(item, "path")).substr(0, 4), "RIFF");
                }
            }
            plist_free(items);
        }
    }
    service->FreeBackupDevice(list);
    FreeiDeviceBackupService(service);
    EXPECT_EQ(devices, 2);
    EXPECT_EQ(manifestKinds, (std::set<int>{0, 1}));
    EXPECT_GE(pictureSizes.size(), 8u);
    EXPECT_TRUE(pictureSizes.count({4032, 3024}) && pictureSizes.count({1170, 2532}));
}
