// The user guide's pictures, taken from the program itself on the demo backups so that
// they show the window as it is: the backup list, the password prompt, a scanned
// backup's counts, contacts, a conversation, deleted items, the camera roll and a picture
// shown large. Only when KELVANE_GUIDE_IMAGES names the folder the guide's pictures go to
// (the build's Help/images, by the ctest that makes them); skipped otherwise.

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bridge/device.h"
#include "bridge/tree_ctrl_icon_kind.h"
#include "fixture/backup_builder.h"
#include "gui_test_support.h"
#include "shell/main_frame_idevice_backup.h"
#include "window/base/dh_tree_ctrl.h"
#include "window/base/dh_word_button.h"
#include "window/base/xy_grid.h"
#include "window/content/dh_kind_message_window.h"
#include "window/content/dh_password_dialog.h"
#include "window/content/dh_recovery_kind_window.h"
#include "window/content/dh_recovery_list_window.h"
#include "window/content/picture_preview.h"

namespace {

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

class GuideScreenshots : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* folder = std::getenv("KELVANE_GUIDE_IMAGES");
        if (folder == nullptr || *folder == '\0') {
            GTEST_SKIP() << "KELVANE_GUIDE_IMAGES names no folder for the guide's pictures";
        }
        folder_ = folder;
        ASSERT_TRUE(
            wxFileName::Mkdir(wxString::FromUTF8(folder_), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        const std::string generator = std::string(KELVANE_STAGE_DIR) + "/kelvane-demo-backup";
        ASSERT_EQ(
            std::system(
                (Quoted(generator) + " " + Quoted(home_.path()) + " > /dev/null 2>&1").c_str()),
            0);
        fixture::BackupBuilder locked(
            home_.Path("Library/Application Support/MobileSync/Backup/locked-ipad"),
            fixture::ManifestKind::Db);
        locked.SetInfoPlist(fixture::PlistDict()
                                .SetString("Device Name", "Lena's iPad")
                                .SetString("Product Type", "iPad7,5"));
        locked.SetManifestPlist(fixture::PlistDict().SetBool("IsEncrypted", true));
        ASSERT_TRUE(locked.Write());
        scopedHome_.reset(new fixture::ScopedHome(home_.path()));
        frame_ = guitest::RestartMainWindow();
        frame_->SetClientSize(wxSize(1100, 660));
        frame_->Move(0, 0);
        list_ = frame_->GetListWindow();
        browser_ = frame_->GetKindWindow();
        ASSERT_TRUE(
            guitest::WaitFor("the backup list to be read", [&] { return list_->IsDevicesRead(); }));
        guitest::Settle();
    }
    void TearDown() override {
        if (frame_ == nullptr) return;
        EXPECT_TRUE(guitest::WaitFor(
            "the scan's workers to finish", [&] { return browser_->GetPending() == 0; }, 30000));
        scopedHome_.reset();
        const std::vector<Device*> devices = list_->GetDevices();
        guitest::RestartMainWindow();
        guitest::FreeDevices(devices);
    }

    int RowOf(const wxString& name) const {
        const std::vector<Device*>& devices = list_->GetDevices();
        for (size_t row = 0; row < devices.size(); ++row) {
            if (devices[row]->deviceName == name) return static_cast<int>(row);
        }
        return -1;
    }
    void StartScan(int row) {
        list_->GetGrid()->SelectRow(row);
        wxCommandEvent scan(wxEVT_BUTTON, DhRecoveryListWindow::kScanId);
        list_->GetScanButton()->GetEventHandler()->ProcessEvent(scan);
    }
    void ShowKind(int kind) {
        DhTreeCtrl* tree = browser_->GetTree();
        if (!tree->GetSelection().IsOk()) {
            tree->SelectItem(browser_->GetKindNode(kind == 0 ? 1 : 0));
        }
        tree->SelectItem(browser_->GetKindNode(kind));
        guitest::Settle();
    }
    // Saves what window shows as the guide's picture name.png.
    void Take(wxWindow* window, const std::string& name, bool whole = false) {
        window->Raise();
        window->Refresh();
        guitest::Settle();
        const wxImage image =
            whole ? guitest::GrabScreen(window->GetScreenRect()) : guitest::GrabClient(window);
        ASSERT_TRUE(image.IsOk()) << name;
        const std::string path = folder_ + "/" + name + ".png";
        ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG)) << path;
        taken_.push_back(name);
    }

    fixture::TempDir home_;
    std::unique_ptr<fixture::ScopedHome> scopedHome_;
    std::string folder_;
    MainFrameIDeviceBackup* frame_ = nullptr;
    DhRecoveryListWindow* list_ = nullptr;
    DhRecoveryKindWindow* browser_ = nullptr;
    std::vector<std::string> taken_;
};

}  // namespace

TEST_F(GuideScreenshots, TakesTheGuidesPicturesFromTheProgram) {
    Take(frame_, "backup-list");

    const int locked = RowOf("Lena's iPad");
    ASSERT_GE(locked, 0);
    wxTEST_DIALOG(StartScan(locked), guitest::LookAtDialog<DhPasswordDialog>(
                                         [&](DhPasswordDialog* dialog) {
                                             dialog->Show();
                                             dialog->GetPasswordField()->SetFocus();
                                             Take(dialog, "password-prompt", true);
                                             dialog->Hide();
                                         },
                                         wxID_CANCEL));

    const int modern = RowOf("Noah's iPhone");
    ASSERT_GE(modern, 0);
    StartScan(modern);
    ASSERT_TRUE(guitest::WaitFor(
        "the scan", [&] { return browser_->GetPending() == 0; }, 30000));
    Take(frame_, "scan-summary");

    ShowKind(TreeCtrlIcon_Contact);
    Take(frame_, "browse-contacts");

    ShowKind(TreeCtrlIcon_Sms);
    wxGrid* chats = browser_->GetCurrentGrid();
    ASSERT_NE(chats, nullptr);
    ASSERT_GT(chats->GetNumberRows(), 0);
    chats->SetGridCursor(0, 1);
    guitest::Settle();
    Take(frame_, "browse-messages");

    // The deleted messages among the others.
    wxCheckBox* deleted = browser_->GetShowDeleted();
    deleted->SetValue(true);
    wxCommandEvent changed(wxEVT_CHECKBOX, DhRecoveryKindWindow::kShowDeletedId);
    changed.SetInt(1);
    changed.SetEventObject(deleted);
    deleted->GetEventHandler()->ProcessEvent(changed);
    guitest::Settle();
    browser_->GetCurrentGrid()->SetGridCursor(0, 1);
    guitest::Settle();
    Take(frame_, "deleted-items");
    deleted->SetValue(false);
    changed.SetInt(0);
    deleted->GetEventHandler()->ProcessEvent(changed);

    ShowKind(TreeCtrlIcon_CameraRoll);
    ASSERT_TRUE(guitest::WaitFor(
        "the thumbnails", [&] { return browser_->GetPending() == 0; }, 30000));
    Take(frame_, "browse-pictures");

    wxTEST_DIALOG(browser_->OpenPicture(0), guitest::LookAtDialog<PicturePreview>(
                                                [&](PicturePreview* preview) {
                                                    preview->Show();
                                                    Take(preview, "picture-preview");
                                                    preview->Hide();
                                                },
                                                wxID_CANCEL));
    EXPECT_EQ(taken_.size(), 8u);
}
