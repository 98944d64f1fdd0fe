// Closing the main window while background work runs: during the content load, during a
// thumbnail load and during an export, each a few times. The window must go away without
// a crash (run these under the ASan build), every task must have ended before it went,
// and the next window must work as the first did.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/dirdlg.h>
#include <wx/grid.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/device.h"
#include "bridge/task_thread.h"
#include "bridge/tree_ctrl_icon_kind.h"
#include "common/product_info.h"
#include "fixture/backup_builder.h"
#include "fixture/call_history_fixture.h"
#include "fixture/sms_fixture.h"
#include "gui_test_support.h"
#include "shell/main_frame_idevice_backup.h"
#include "window/base/dh_photo_check_cell_render.h"
#include "window/base/dh_tree_ctrl.h"
#include "window/base/dh_word_button.h"
#include "window/base/xy_grid.h"
#include "window/content/dh_recovery_kind_window.h"
#include "window/content/dh_recovery_list_window.h"

namespace {

const int kRepeats = 3;
const char kBusy[] = "Busy iPhone";
const char kDemoWithPictures[] = "Mia's iPhone";

// Answers the folder dialog and then has the window closed, right after the export
// starts (the next event turn), noting whether the export was still running then.
class ExpectFolderThenClose : public wxExpectModalBase<wxDirDialog, ExpectFolderThenClose> {
  public:
    ExpectFolderThenClose(const std::string& folder, wxWindow* frame, bool* runningAtClose)
        : folder_(folder), frame_(frame), runningAtClose_(runningAtClose) {}

  protected:
    int OnInvoked(wxDirDialog* dialog) const override {
        dialog->wxDirDialogBase::SetPath(wxString::FromUTF8(folder_));
        wxWindow* frame = frame_;
        bool* running = runningAtClose_;
        wxTheApp->CallAfter([frame, running] {
            *running = TaskThread::RunningCount() > 0;
            frame->Close();
        });
        return wxID_OK;
    }

  private:
    std::string folder_;
    wxWindow* frame_;
    bool* runningAtClose_;
};

wxPoint Centre(wxWindow* window) {
    return window->ClientToScreen(wxPoint(window->GetSize().x / 2, window->GetSize().y / 2));
}

class Shutdown : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        home_ = new fixture::TempDir;
        const std::string generator = std::string(KELVANE_STAGE_DIR) + "/kelvane-demo-backup";
        generated_ =
            std::system(("'" + generator + "' '" + home_->path() + "' > /dev/null 2>&1").c_str()) ==
            0;
        // A backup large enough that its load and its export are still running when the
        // close comes.
        fixture::TempDir scratch;
        fixture::BackupBuilder busy(
            home_->Path("Library/Application Support/MobileSync/Backup/busy-iphone"),
            fixture::ManifestKind::Db);
        busy.SetInfoPlist(fixture::PlistDict().SetString("Device Name", kBusy));
        busy.SetManifestPlist(fixture::PlistDict().SetBool("IsEncrypted", false));
        const std::string sms = scratch.Path("sms.db");
        const std::string calls = scratch.Path("calls.db");
        generated_ = generated_ && fixture::SmsFixture::Generated(30000, 300).Write(sms) &&
                     fixture::CallHistoryStoreFixture::Generated(5000, 300).Write(calls);
        busy.AddFileFromDisk("HomeDomain", "Library/SMS/sms.db", sms);
        busy.AddFileFromDisk("HomeDomain", "Library/CallHistoryDB/CallHistory.storedata", calls);
        generated_ = generated_ && busy.Write();
    }
    static void TearDownTestSuite() {
        delete home_;
        home_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(generated_) << "the demo backups could not be written";
        scopedHome_.reset(new fixture::ScopedHome(home_->path()));
        // A window of its own, which reads the backups of this home.
        OpenWindow(true);
    }

    void TearDown() override {
        if (frame_ != nullptr) CloseAndWait();
        // Leave the next test a window as start-up does, of the process's own home.
        scopedHome_.reset();
        OpenWindow(false);
        frame_ = nullptr;
    }

    void OpenWindow(bool withBackups = true) {
        if (wxWindow* top = wxTheApp->GetTopWindow()) {
            top->Destroy();
            ASSERT_TRUE(guitest::WaitFor("the earlier window to go",
                                         [&] { return !wxTopLevelWindows.Find(top); }));
        }
        frame_ = new MainFrameIDeviceBackup;
        ASSERT_TRUE(frame_->Create(2000, GetWholeProductAlias()));
        wxTheApp->SetTopWindow(frame_);
        frame_->Show();
        list_ = frame_->GetListWindow();
        browser_ = frame_->GetKindWindow();
        ASSERT_TRUE(guitest::WaitFor("the backups to be listed", [&] {
            return list_->IsDevicesRead() && list_->GetDevices().empty() != withBackups;
        }));
        guitest::Settle();
    }

    // A real click on Start Scan; returns as soon as the browser shows, while it loads.
    void StartScan(const char* name) {
        const std::vector<Device*>& devices = list_->GetDevices();
        int row = -1;
        for (size_t i = 0; i < devices.size(); ++i) {
            if (devices[i]->deviceName == wxString::FromUTF8(name)) row = static_cast<int>(i);
        }
        ASSERT_GE(row, 0) << name;
        list_->GetGrid()->SelectRow(row);
        ClickNow(list_->GetScanButton(), [&] { return browser_->IsShown(); });
    }

    // Clicks the middle of window and returns as soon as done() holds, without letting
    // the event loop run on (guitest::Click settles, and a short job would be over).
    void ClickNow(wxWindow* window, const std::function<bool()>& done) {
        const wxPoint point = Centre(window);
        wxUIActionSimulator sim;
        sim.MouseMove(point);
        ASSERT_TRUE(guitest::WaitFor("the pointer", [&] { return wxGetMousePosition() == point; }));
        // Far enough from any earlier click not to make a double click with it.
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(guitest::WaitFor("the double-click time to pass", [&] {
            return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(600);
        }));
        sim.MouseClick();
        ASSERT_TRUE(guitest::WaitFor("the click to take effect", done));
    }

    void WaitForLoad() {
        ASSERT_TRUE(guitest::WaitFor(
            "the scan to finish", [&] { return browser_->GetPending() == 0; }, 30000));
        guitest::Settle();
    }

    void ShowKind(int kind) {
        DhTreeCtrl* tree = browser_->GetTree();
        if (!tree->GetSelection().IsOk())
            tree->SelectItem(browser_->GetKindNode(kind == 0 ? 1 : 0));
        tree->SelectItem(browser_->GetKindNode(kind));
    }

    // Closes the way the close box does and waits until the window and every task are gone.
    void CloseAndWait() {
        const std::vector<Device*> devices = list_->GetDevices();
        MainFrameIDeviceBackup* frame = frame_;
        frame_ = nullptr;
        frame->Close();
        WaitUntilGone(frame, devices);
    }

    // Waits for a window whose close was requested, then frees the devices it listed.
    void WaitUntilGone(MainFrameIDeviceBackup* frame, const std::vector<Device*>& devices) {
        EXPECT_TRUE(guitest::WaitFor(
            "the window and its tasks to go",
            [&] { return !wxTopLevelWindows.Find(frame) && TaskThread::RunningCount() == 0; },
            MainFrameIDeviceBackup::kShutdownWaitMs + 2000));
        guitest::Settle();
        guitest::FreeDevices(devices);
    }

    static fixture::TempDir* home_;
    static bool generated_;
    std::unique_ptr<fixture::ScopedHome> scopedHome_;
    MainFrameIDeviceBackup* frame_ = nullptr;
    DhRecoveryListWindow* list_ = nullptr;
    DhRecoveryKindWindow* browser_ = nullptr;
};

fixture::TempDir* Shutdown::home_ = nullptr;
bool Shutdown::generated_ = false;

TEST_F(Shutdown, ClosingDuringTheContentLoad) {
    for (int i = 0; i < kRepeats; ++i) {
        SCOPED_TRACE("round " + std::to_string(i));
        StartScan(kBusy);
        EXPECT_GT(TaskThread::RunningCount(), 0) << "closed while the load runs";
        CloseAndWait();
        OpenWindow();
    }
    // The last window still scans to the end.
    StartScan(kBusy);
    WaitForLoad();
    EXPECT_TRUE(browser_->GetBackButton()->IsEnabled());
}

TEST_F(Shutdown, ClosingDuringAThumbnailLoad) {
    for (int i = 0; i < kRepeats; ++i) {
        SCOPED_TRACE("round " + std::to_string(i));
        StartScan(kDemoWithPictures);
        WaitForLoad();
        ShowKind(TreeCtrlIcon_CameraRoll);
        EXPECT_NE(browser_->GetCurrentGrid(), nullptr);
        EXPECT_GT(TaskThread::RunningCount(), 0) << "closed while thumbnails load";
        CloseAndWait();
        OpenWindow();
    }
}

TEST_F(Shutdown, ClosingDuringAnExport) {
    fixture::TempDir out;
    for (int i = 0; i < kRepeats; ++i) {
        SCOPED_TRACE("round " + std::to_string(i));
        StartScan(kBusy);
        WaitForLoad();
        // 300 conversations of 30,000 messages: few rows to check, a long report to write.
        ShowKind(TreeCtrlIcon_Sms);
        ASSERT_TRUE(guitest::WaitFor(
            "the conversation rows",
            [&] {
                return browser_->GetCurrentGrid() != nullptr &&
                       browser_->GetCurrentGrid()->GetNumberRows() > 0 &&
                       browser_->GetQueuedReportBatches() == 0;
            },
            60000));
        guitest::Click(Centre(browser_->GetCheckAll()));
        ASSERT_TRUE(browser_->GetCheckAll()->GetValue());
        bool runningAtClose = false;
        const std::vector<Device*> devices = list_->GetDevices();
        MainFrameIDeviceBackup* frame = frame_;
        frame_ = nullptr;
        wxTEST_DIALOG(guitest::Click(Centre(browser_->GetRecoverButton())),
                      ExpectFolderThenClose(out.path(), frame, &runningAtClose));
        EXPECT_TRUE(runningAtClose) << "closed while the export runs";
        // Neither a stopped export nor one that ended while the window closed has anyone
        // to tell: no message may come.
        WaitUntilGone(frame, devices);
        OpenWindow();
    }
}

}  // namespace
