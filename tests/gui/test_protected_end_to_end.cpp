// The whole program on a home with one password-protected backup: the encrypted copy of
// the demo generator's Manifest.db backup. Start Scan asks for the password; a wrong one
// is said so and asked again, the right one unlocks while the window keeps drawing, the
// eleven kinds arrive with the counts of the plain backup, and a recovered picture is the
// plaintext original byte for byte.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <plist/plist.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dirdlg.h>
#include <wx/stattext.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bridge/device.h"
#include "bridge/tree_ctrl_icon_kind.h"
#include "common/product_info.h"
#include "fixture/backup_builder.h"
#include "fixture/backup_encryptor.h"
#include "gui_test_support.h"
#include "service/service.h"
#include "shell/main_frame_idevice_backup.h"
#include "window/base/dh_photo_check_cell_render.h"
#include "window/base/dh_tree_ctrl.h"
#include "window/base/dh_word_button.h"
#include "window/base/xy_grid.h"
#include "window/content/dh_password_dialog.h"
#include "window/content/dh_recovery_kind_window.h"
#include "window/content/dh_recovery_list_window.h"

// Last: Xlib defines macros (None, Status) that the headers above use as names.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace {

using guitest::ExpectFolder;
using guitest::ShownPasswordDialog;

const char kNewerFolder[] = "00008110-001A2C3E0E91801E";
const char kWrong[] = "The password is wrong. Please try again.";
const int kLoadOrder[] = {1, 0, 4, 5, 6, 7, 2, 3, 8, 9, 10};

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

std::string Text(plist_t dict, const char* key) {
    char* value = nullptr;
    plist_get_string_val(plist_dict_get_item(dict, key), &value);
    std::string text = value != nullptr ? value : "";
    free(value);
    return text;
}

// What the library reads from the plain backup: the count of every kind and the paths
// of the camera roll's pictures.
struct PlainContent {
    std::map<int, size_t> counts;
    std::vector<std::string> cameraRoll;
};

PlainContent ReadPlain(const std::string& backupPath) {
    PlainContent content;
    DataRecoveryService* service = CreateDataRecoveryService();
    auto* device = static_cast<BackupDevice*>(calloc(1, sizeof(BackupDevice)));
    device->backupPath = strdup(backupPath.c_str());
    device->manifestKind = 1;
    service->AnalyzeBackup(device);
    for (int type : kLoadOrder) {
        plist_t list = service->GetContentList(device, static_cast<iDeviceContentType>(type));
        content.counts[type] = list != nullptr ? plist_array_get_size(list) : 0;
        for (uint32_t i = 0; type == CT_CAMERA_ROLL && i < content.counts[type]; ++i) {
            content.cameraRoll.push_back(Text(plist_array_get_item(list, i), "path"));
        }
        plist_free(list);
    }
    service->FreeBackupDevice(device);
    FreeiDeviceBackupService(service);
    return content;
}

class ProtectedEndToEnd : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        plainHome_ = new fixture::TempDir;
        home_ = new fixture::TempDir;
        const std::string generator = std::string(KELVANE_STAGE_DIR) + "/kelvane-demo-backup";
        ok_ =
            std::system((Quoted(generator) + " " + Quoted(plainHome_->path()) + " > /dev/null 2>&1")
                            .c_str()) == 0;
        plainPath_ = plainHome_->path() + "/Library/Application Support/MobileSync/Backup/" +
                     kNewerFolder + "/";
        // Enough rounds that unlocking takes a moment, as it does for real.
        options_.derivationIterations = 1500000;
        ok_ = ok_ && fixture::BackupEncryptor(options_).EncryptCopy(
                         plainPath_,
                         home_->Path("Library/Application Support/MobileSync/Backup/protected"),
                         fixture::ManifestKind::Db);
    }
    static void TearDownTestSuite() {
        delete home_;
        delete plainHome_;
    }

    void SetUp() override {
        ASSERT_TRUE(ok_) << "the protected demo backup could not be written";
        plain_ = ReadPlain(plainPath_);
        scopedHome_.reset(new fixture::ScopedHome(home_->path()));
        frame_ = guitest::RestartMainWindow();
        list_ = frame_->GetListWindow();
        browser_ = frame_->GetKindWindow();
        ASSERT_TRUE(
            guitest::WaitFor("the backup list to be read", [&] { return list_->IsDevicesRead(); }));
        guitest::Settle();
    }

    void TearDown() override {
        EXPECT_TRUE(guitest::WaitFor(
            "the scan's workers to finish", [&] { return browser_->GetPending() == 0; }, 30000));
        scopedHome_.reset();
        const std::vector<Device*> devices = list_->GetDevices();
        guitest::RestartMainWindow();
        guitest::FreeDevices(devices);
    }

    // Types a password into the open dialog and presses Unlock (or Enter); waits until the
    // dialog has its answer. unlockingSeen: whether the dialog was seen unlocking while
    // the event loop ran.
    void TryPassword(DhPasswordDialog* dialog, const std::string& password, bool enter,
                     bool* unlockingSeen) {
        dialog->GetPasswordField()->SetValue(wxString::FromUTF8(password));
        if (enter) {
            wxCommandEvent event(wxEVT_TEXT_ENTER, dialog->GetPasswordField()->GetId());
            event.SetEventObject(dialog->GetPasswordField());
            dialog->GetPasswordField()->GetEventHandler()->ProcessEvent(event);
        } else {
            wxCommandEvent event(wxEVT_BUTTON, wxID_OK);
            event.SetEventObject(dialog->GetUnlockButton());
            dialog->GetUnlockButton()->GetEventHandler()->ProcessEvent(event);
        }
        *unlockingSeen = false;
        // A picture of the dialog once it has drawn itself unlocking.
        wxStopWatch unlocking;
        bool pictured = false;
        EXPECT_TRUE(guitest::WaitFor(
            "the dialog's answer",
            [&] {
                if (!*unlockingSeen && dialog->IsUnlocking()) {
                    *unlockingSeen = true;
                    unlocking.Start();
                }
                if (*unlockingSeen && !pictured && unlocking.Time() > 300 &&
                    dialog->IsUnlocking()) {
                    pictured = true;
                    guitest::SaveScreenshot(guitest::GrabClient(dialog), "password-unlocking");
                }
                return !dialog->IsUnlocking();
            },
            60000));
    }

    static fixture::TempDir* plainHome_;
    static fixture::TempDir* home_;
    static std::string plainPath_;
    static fixture::EncryptionOptions options_;
    static bool ok_;
    PlainContent plain_;
    std::unique_ptr<fixture::ScopedHome> scopedHome_;
    MainFrameIDeviceBackup* frame_ = nullptr;
    DhRecoveryListWindow* list_ = nullptr;
    DhRecoveryKindWindow* browser_ = nullptr;
};

fixture::TempDir* ProtectedEndToEnd::plainHome_ = nullptr;
fixture::TempDir* ProtectedEndToEnd::home_ = nullptr;
std::string ProtectedEndToEnd::plainPath_;
fixture::EncryptionOptions ProtectedEndToEnd::options_;
bool ProtectedEndToEnd::ok_ = false;

TEST_F(ProtectedEndToEnd, WrongPasswordIsAskedAgainAndTheRightOneScansAndRecovers) {
    ASSERT_EQ(list_->GetDevices().size(), 1u);
    ASSERT_EQ(list_->GetDevices()[0]->isEncrypted, 1);
    EXPECT_EQ(plain_.counts.size(), 11u);
    ASSERT_FALSE(plain_.cameraRoll.empty());

    // The dialog runs for real; its steps are driven from inside its modal loop.
    bool asked = false, wrongSaid = false, askedAgain = false, sawUnlocking = false;
    bool masked = false, closedAfter = false;
    wxTheApp->CallAfter([&] {
        DhPasswordDialog* dialog = nullptr;
        if (!guitest::WaitFor("the password dialog",
                              [&] { return (dialog = ShownPasswordDialog()) != nullptr; })) {
            return;
        }
        asked = true;
        masked = dialog->GetPasswordField()->HasFlag(wxTE_PASSWORD);
        guitest::Settle();
        guitest::SaveScreenshot(guitest::GrabClient(dialog), "password-dialog");
        bool unlocking = false;
        TryPassword(dialog, "not the password", false, &unlocking);
        guitest::Settle();
        wrongSaid = dialog->GetStatus()->GetLabel() == kWrong;
        askedAgain = dialog->IsShown() && dialog->GetPasswordField()->IsEnabled() &&
                     dialog->GetPasswordField()->GetValue().empty();
        guitest::SaveScreenshot(guitest::GrabClient(dialog), "password-wrong");
        TryPassword(dialog, options_.password, true, &sawUnlocking);
        closedAfter = static_cast<bool>(guitest::WaitFor(
            "the dialog to close", [&] { return ShownPasswordDialog() == nullptr; }));
    });
    {
        guitest::AllowRealDialogs real;
        list_->GetGrid()->SelectRow(0);
        wxCommandEvent scan(wxEVT_BUTTON, DhRecoveryListWindow::kScanId);
        list_->GetScanButton()->GetEventHandler()->ProcessEvent(scan);
    }
    EXPECT_TRUE(asked);
    EXPECT_TRUE(masked);
    EXPECT_TRUE(wrongSaid);
    EXPECT_TRUE(askedAgain);
    EXPECT_TRUE(sawUnlocking) << "the window kept running while the keys were derived";
    EXPECT_TRUE(closedAfter);
    ASSERT_FALSE(list_->IsShown());
    ASSERT_TRUE(browser_->IsShown());

    // The eleven kinds with the plain backup's counts.
    ASSERT_TRUE(guitest::WaitFor(
        "the eleven kinds", [&] { return browser_->GetPending() == 0; }, 60000));
    guitest::Settle();
    const char* const labels[] = {"Call History", "Contacts",    "Messages", "Attachments",
                                  "Notes",        "Safari",      "Calendar", "Reminders",
                                  "Voice Memos",  "Camera Roll", "Photos"};
    for (int kind = 0; kind < TreeCtrlIcon_Count; ++kind) {
        EXPECT_EQ(browser_->GetTree()->GetItemText(browser_->GetKindNode(kind)),
                  wxString::Format("%s (%d)", labels[kind], static_cast<int>(plain_.counts[kind])));
    }

    // The camera roll's first picture, recovered: the plaintext original.
    DhTreeCtrl* tree = browser_->GetTree();
    tree->SelectItem(browser_->GetKindNode(CT_CONTACT));
    tree->SelectItem(browser_->GetKindNode(CT_CAMERA_ROLL));
    guitest::Settle();
    ASSERT_TRUE(guitest::WaitFor(
        "the thumbnails and the export", [&] { return browser_->GetPending() == 0; }, 30000));
    guitest::Settle();
    frame_->Raise();
    guitest::Settle();
    guitest::SaveScreenshot(guitest::GrabClient(frame_), "protected-camera-roll");
    wxGrid* grid = browser_->GetCurrentGrid();
    ASSERT_NE(grid, nullptr);
    DhPhotoCheckCellRender* first = DhRecoveryKindWindow::CheckCell(grid, 0, 0);
    ASSERT_NE(first, nullptr);
    first->checked = 1;
    fixture::TempDir out;
    wxCommandEvent recover(wxEVT_BUTTON, DhRecoveryKindWindow::kRecoverId);
    wxTEST_DIALOG(browser_->GetRecoverButton()->GetEventHandler()->ProcessEvent(recover),
                  ExpectFolder(out.path()));
    guitest::ShownMessage result;
    wxTEST_DIALOG(
        ASSERT_TRUE(guitest::WaitFor(
            "the thumbnails and the export", [&] { return browser_->GetPending() == 0; }, 30000)),
        guitest::ExpectMessage(&result, wxID_NO));
    EXPECT_TRUE(result.message.StartsWith("Files recovered: 1 of 1")) << result.message;
    std::vector<std::string> copies;
    for (const auto& entry : std::filesystem::directory_iterator(out.path())) {
        if (entry.path().filename().string().rfind("manifest.", 0) == 0) continue;
        copies.push_back(fixture::ReadFile(entry.path().string()));
    }
    ASSERT_EQ(copies.size(), 1u);
    const std::string original = fixture::ReadFile(plain_.cameraRoll[0]);
    EXPECT_FALSE(original.empty());
    EXPECT_TRUE(copies[0] == original) << "the recovered picture is the plaintext original";
}

// The main window's close box while the keys are derived: every window goes at once, the
// scan does not follow the unlock, and the frame is destroyed once the unlock's worker is
// done, as at any quit.
TEST_F(ProtectedEndToEnd, ClosingTheMainWindowDuringAnUnlockQuits) {
    ASSERT_EQ(list_->GetDevices().size(), 1u);
    MainFrameIDeviceBackup* frame = frame_;
    bool unlocking = false, allHidden = false;
    wxTheApp->CallAfter([&] {
        DhPasswordDialog* dialog = nullptr;
        if (!guitest::WaitFor("the password dialog",
                              [&] { return (dialog = ShownPasswordDialog()) != nullptr; })) {
            return;
        }
        dialog->GetPasswordField()->SetValue(wxString::FromUTF8(options_.password));
        wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
        press.SetEventObject(dialog->GetUnlockButton());
        dialog->GetUnlockButton()->GetEventHandler()->ProcessEvent(press);
        unlocking = dialog->IsUnlocking();
        // What the window manager sends for the close box.
        Display* x = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
        const Window target = GDK_WINDOW_XID(gtk_widget_get_window(frame->GetHandle()));
        XEvent close{};
        close.xclient.type = ClientMessage;
        close.xclient.window = target;
        close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
        close.xclient.format = 32;
        close.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
        close.xclient.data.l[1] = CurrentTime;
        XSendEvent(x, target, False, NoEventMask, &close);
        XFlush(x);
        allHidden = static_cast<bool>(guitest::WaitFor("every window to be hidden", [&] {
            return !gtk_widget_get_visible(frame->GetHandle()) &&
                   !gtk_widget_get_visible(dialog->GetHandle());
        }));
    });
    const std::vector<Device*> devices = list_->GetDevices();
    {
        guitest::AllowRealDialogs real;
        list_->GetGrid()->SelectRow(0);
        wxCommandEvent scan(wxEVT_BUTTON, DhRecoveryListWindow::kScanId);
        list_->GetScanButton()->GetEventHandler()->ProcessEvent(scan);
    }
    EXPECT_TRUE(unlocking);
    EXPECT_TRUE(allHidden);
    EXPECT_FALSE(browser_->IsShown()) << "no scan after a close";
    EXPECT_EQ(browser_->GetPending(), 0);
    EXPECT_TRUE(
        guitest::WaitFor("the main window to go", [&] { return !wxTopLevelWindows.Find(frame); }));
    // TearDown's window, as start-up makes one.
    frame_ = new MainFrameIDeviceBackup;
    ASSERT_TRUE(frame_->Create(2000, GetWholeProductAlias()));
    wxTheApp->SetTopWindow(frame_);
    frame_->Show();
    list_ = frame_->GetListWindow();
    browser_ = frame_->GetKindWindow();
    guitest::FreeDevices(devices);
}

}  // namespace
