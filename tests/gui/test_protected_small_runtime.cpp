// The whole program on a protected backup whose camera roll is larger than its runtime
// folder (a 20 MB tmpfs): after the password, every picture is listed, gets its
// thumbnail and is recovered byte for byte, since a picture is decrypted only while it
// is used, and never into that folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bridge/device.h"
#include "fixture/backup_builder.h"
#include "fixture/large_protected_roll.h"
#include "fixture/small_mount.h"
#include "gui_test_support.h"
#include "shell/main_frame_idevice_backup.h"
#include "window/base/dh_photo_check_cell_render.h"
#include "window/base/dh_tree_ctrl.h"
#include "window/base/dh_word_button.h"
#include "window/base/xy_grid.h"
#include "window/content/dh_password_dialog.h"
#include "window/content/dh_recovery_kind_window.h"
#include "window/content/dh_recovery_list_window.h"

namespace {

using guitest::ExpectFolder;
using guitest::ShownPasswordDialog;

TEST(ProtectedSmallRuntime, EveryPictureIsListedShownAndRecovered) {
    fixture::SmallMount runtime(20u << 20, false);
    if (!runtime.ok()) GTEST_SKIP() << "no tmpfs can be mounted here";
    ASSERT_EQ(chmod(runtime.path().c_str(), 0700), 0);
    fixture::ScopedRuntimeDir scopedRuntime(runtime.path());
    fixture::TempDir home;
    fixture::LargeProtectedRoll roll(
        home.Path("Library/Application Support/MobileSync/Backup/protected"));
    ASSERT_TRUE(roll.ok());
    fixture::ScopedHome scopedHome(home.path());
    MainFrameIDeviceBackup* frame = guitest::RestartMainWindow();
    DhRecoveryListWindow* list = frame->GetListWindow();
    DhRecoveryKindWindow* browser = frame->GetKindWindow();
    ASSERT_TRUE(guitest::WaitFor("the backup list", [&] { return list->IsDevicesRead(); }));
    guitest::Settle();
    ASSERT_EQ(list->GetDevices().size(), 1u);

    wxTheApp->CallAfter([&] {
        DhPasswordDialog* dialog = nullptr;
        if (!guitest::WaitFor("the password dialog",
                              [&] { return (dialog = ShownPasswordDialog()) != nullptr; })) {
            return;
        }
        dialog->GetPasswordField()->SetValue(wxString::FromUTF8(roll.password()));
        wxCommandEvent unlock(wxEVT_BUTTON, wxID_OK);
        unlock.SetEventObject(dialog->GetUnlockButton());
        dialog->GetUnlockButton()->GetEventHandler()->ProcessEvent(unlock);
    });
    {
        guitest::AllowRealDialogs real;
        list->GetGrid()->SelectRow(0);
        wxCommandEvent scan(wxEVT_BUTTON, DhRecoveryListWindow::kScanId);
        list->GetScanButton()->GetEventHandler()->ProcessEvent(scan);
    }
    ASSERT_TRUE(browser->IsShown());
    ASSERT_TRUE(guitest::WaitFor(
        "the eleven kinds", [&] { return browser->GetPending() == 0; }, 60000));
    DhTreeCtrl* tree = browser->GetTree();
    const int pictures = static_cast<int>(roll.pictures().size());
    EXPECT_EQ(tree->GetItemText(browser->GetKindNode(CT_CAMERA_ROLL)),
              wxString::Format("Camera Roll (%d)", pictures));
    tree->SelectItem(browser->GetKindNode(CT_CONTACT));
    tree->SelectItem(browser->GetKindNode(CT_CAMERA_ROLL));
    ASSERT_TRUE(guitest::WaitFor(
        "the thumbnails", [&] { return browser->GetPending() == 0; }, 60000));
    guitest::Settle();
    guitest::SaveScreenshot(guitest::GrabClient(frame), "protected-small-runtime");
    wxGrid* grid = browser->GetCurrentGrid();
    ASSERT_NE(grid, nullptr);
    int shown = 0;
    for (int row = 0; row < grid->GetNumberRows(); ++row) {
        for (int column = 0; column < grid->GetNumberCols(); ++column) {
            DhPhotoCheckCellRender* cell = DhRecoveryKindWindow::CheckCell(grid, row, column);
            if (cell == nullptr) continue;
            cell->checked = 1;
            if (cell->bitmap != nullptr && cell->bitmap->GetSize() == wxSize(100, 75)) ++shown;
        }
    }
    EXPECT_EQ(shown, pictures) << "every picture has its thumbnail";

    fixture::TempDir out;
    wxCommandEvent recover(wxEVT_BUTTON, DhRecoveryKindWindow::kRecoverId);
    wxTEST_DIALOG(browser->GetRecoverButton()->GetEventHandler()->ProcessEvent(recover),
                  ExpectFolder(out.path()));
    guitest::ShownMessage result;
    wxTEST_DIALOG(ASSERT_TRUE(guitest::WaitFor(
                      "the export", [&] { return browser->GetPending() == 0; }, 60000)),
                  guitest::ExpectMessage(&result, wxID_NO));
    EXPECT_TRUE(result.message.StartsWith(
        wxString::Format("Files recovered: %d of %d", pictures, pictures)))
        << result.message;
    for (const auto& [name, bytes] : roll.pictures()) {
        EXPECT_TRUE(fixture::ReadFile(out.Path(name)) == bytes) << name;
    }
    const std::vector<Device*> devices = list->GetDevices();
    guitest::RestartMainWindow();
    guitest::FreeDevices(devices);
}

}  // namespace
