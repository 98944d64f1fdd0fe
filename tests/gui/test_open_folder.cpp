// Backups outside the default root: Open Backup Folder (the folder dialog answered by the
// test), `kelvane FOLDER` (the real program started on a folder, and the start-up path in
// this process), a folder without backups, and remembered folders at the next start.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/dirdlg.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <set>
#include <string>
#include <vector>

#include "bridge/device.h"
#include "common/product_info.h"
#include "common/remembered_folders.h"
#include "fixture/backup_builder.h"
#include "fixture/idevicebackup2_layout.h"
#include "gui_test_support.h"
#include "shell/main_app.h"
#include "shell/main_frame_idevice_backup.h"
#include "window/base/xy_grid.h"
#include "window/content/dh_recovery_list_window.h"

namespace {

using guitest::ExpectFolder;

// A new main window, as at start-up, once it has read the backup list.
MainFrameIDeviceBackup* Restart() {
    MainFrameIDeviceBackup* frame = guitest::RestartMainWindow();
    EXPECT_TRUE(guitest::WaitFor("the backup list to be read",
                                 [&] { return frame->GetListWindow()->IsDevicesRead(); }));
    return frame;
}

std::set<std::string> ListedPaths(MainFrameIDeviceBackup* frame) {
    std::set<std::string> paths;
    for (const Device* device : frame->GetListWindow()->GetDevices())
        paths.insert(device->backup->backupPath);
    return paths;
}

// Notes the folder a chooser opens on and cancels it.
class NoteStartFolder : public wxExpectModalBase<wxDirDialog, NoteStartFolder> {
  public:
    explicit NoteStartFolder(wxString* start) : start_(start) {}

  protected:
    int OnInvoked(wxDirDialog* dialog) const override {
        // The folder the toolkit's chooser shows once it is up (none: its recent files).
        dialog->Show();
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog->m_widget);
        const auto shown = [chooser] {
            gchar* folder = gtk_file_chooser_get_current_folder(chooser);
            const wxString path = folder != nullptr ? wxString::FromUTF8(folder) : wxString();
            g_free(folder);
            return path;
        };
        // An empty answer after the wait is what the test reports.
        (void)guitest::WaitFor(
            "the chooser's folder", [&] { return !shown().empty(); }, 3000);
        *start_ = shown();
        dialog->Hide();
        return wxID_CANCEL;
    }

  private:
    wxString* start_;
};

class OpenFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        store_ = RememberedFolders::FileIn(GetProductWorkingDir());
        Forget();
        frame_ = Restart();
        // Two phones backed up with idevicebackup2 into one folder.
        ASSERT_TRUE(Phone("phones", "00008030-000A", "Ann's iPhone").Write());
        ASSERT_TRUE(Phone("phones", "00008101-000B", "Ben's iPhone").Write());
        ASSERT_TRUE(Phone("other", "00008120-000C", "Cleo's iPad").Write());
        ASSERT_TRUE(fixture::MakeDirs(tmp_.Path("empty")));
    }

    void TearDown() override {
        // Later tests list only what they wrote themselves.
        Forget();
        frame_ = Restart();
    }

    void Forget() const {
        if (wxFileName::FileExists(store_)) wxRemoveFile(store_);
    }

    fixture::Idevicebackup2Layout Phone(const std::string& dir, const std::string& udid,
                                        const std::string& name) {
        return fixture::Idevicebackup2Layout(tmp_.Path(dir), udid, fixture::ManifestKind::Db, name);
    }

    std::string Backup(const std::string& dir, const std::string& udid) const {
        return tmp_.Path(dir + "/" + udid + "/");
    }

    fixture::TempDir tmp_;
    wxString store_;
    MainFrameIDeviceBackup* frame_ = nullptr;
};

}  // namespace

TEST_F(OpenFolderTest, MenuListsTheChosenFoldersBackupsAndRemembersIt) {
    DhRecoveryListWindow* list = frame_->GetListWindow();
    const size_t before = list->GetDevices().size();
    wxCommandEvent open(wxEVT_MENU, MainFrameIDeviceBackup::kOpenFolderCommand);
    open.SetEventObject(frame_);
    wxTEST_DIALOG(frame_->ProcessWindowEvent(open), ExpectFolder(tmp_.Path("phones")));
    guitest::Settle();

    ASSERT_EQ(list->GetDevices().size(), before + 2);
    EXPECT_EQ(list->GetGrid()->GetNumberRows(), static_cast<int>(before + 2));
    const std::set<std::string> paths = ListedPaths(frame_);
    EXPECT_EQ(paths.count(Backup("phones", "00008030-000A")), 1u);
    EXPECT_EQ(paths.count(Backup("phones", "00008101-000B")), 1u);
    // The first new backup is selected, ready for Start Scan.
    const wxArrayInt selected = list->GetGrid()->GetSelectedRows();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(static_cast<size_t>(selected[0]), before);
    EXPECT_EQ(RememberedFolders(store_).Folders(),
              std::vector<wxString>{wxString::FromUTF8(tmp_.Path("phones"))});

    // The same folder again adds nothing twice.
    wxTEST_DIALOG(frame_->ProcessWindowEvent(open), ExpectFolder(tmp_.Path("phones") + "/"));
    EXPECT_EQ(list->GetDevices().size(), before + 2);
    if (guitest::ScreenshotsWanted())
        guitest::SaveScreenshot(guitest::GrabClient(frame_), "open-folder");
}

TEST_F(OpenFolderTest, AFolderWithoutBackupsSaysSoAndIsNotRemembered) {
    const size_t before = frame_->GetListWindow()->GetDevices().size();
    guitest::ShownMessage shown;
    wxTEST_DIALOG(EXPECT_FALSE(frame_->OpenBackupFolder(wxString::FromUTF8(tmp_.Path("empty")))),
                  guitest::ExpectMessage(&shown, wxID_OK));
    EXPECT_TRUE(shown.shown);
    EXPECT_EQ(shown.message, "There is no iOS device backup in the folder " +
                                 wxString::FromUTF8(tmp_.Path("empty")) + ".");
    EXPECT_EQ(shown.caption, GetWholeProductAlias());
    EXPECT_EQ(frame_->GetListWindow()->GetDevices().size(), before);
    EXPECT_TRUE(RememberedFolders(store_).Folders().empty());
}

TEST_F(OpenFolderTest, CommandLineFolderIsOpenedAtStart) {
    // In this process: the argument start-up takes, then what it does with it.
    wxArrayString arguments;
    arguments.Add("kelvane");
    arguments.Add(wxString::FromUTF8(tmp_.Path("other")));
    EXPECT_EQ(MainApp::FolderArgument(arguments), wxString::FromUTF8(tmp_.Path("other")));
    arguments[1] = "--sync";
    EXPECT_TRUE(MainApp::FolderArgument(arguments).empty());
    // After "--" the next argument is the folder, whatever it looks like.
    const struct {
        std::vector<wxString> rest;
        wxString folder;
    } kCases[] = {
        {{"--", "-odd-folder"}, "-odd-folder"},
        {{"--sync", "--", "--"}, "--"},
        {{"--"}, ""},
    };
    for (const auto& c : kCases) {
        wxArrayString line;
        line.Add("kelvane");
        for (const wxString& argument : c.rest) line.Add(argument);
        EXPECT_EQ(MainApp::FolderArgument(line), c.folder) << c.rest.front();
    }
    EXPECT_TRUE(frame_->OpenBackupFolder(wxString::FromUTF8(tmp_.Path("other"))));
    EXPECT_EQ(ListedPaths(frame_).count(Backup("other", "00008120-000C")), 1u);

    // The real program, started on a folder in a home of its own: once it has listed the
    // folder's backups it remembers the folder.
    const std::string home = tmp_.Path("home");
    ASSERT_TRUE(fixture::MakeDirs(home));
    const std::string remembered = home + "/data/com.tarvix.kelvane/backup-folders.txt";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        const std::string program = std::string(KELVANE_STAGE_DIR) + "/kelvane";
        const std::string folder = tmp_.Path("phones");
        execl(program.c_str(), program.c_str(), folder.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const ::testing::AssertionResult opened = guitest::WaitFor(
        "kelvane FOLDER to list and remember the folder",
        [&] { return fixture::ReadFile(remembered) == tmp_.Path("phones") + "\n"; }, 20000);
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(opened);
}

TEST_F(OpenFolderTest, AFolderThatHasGoneIsNotListedAtTheNextStart) {
    ASSERT_TRUE(frame_->OpenBackupFolder(wxString::FromUTF8(tmp_.Path("phones"))));
    ASSERT_TRUE(frame_->OpenBackupFolder(wxString::FromUTF8(tmp_.Path("other"))));
    frame_ = Restart();
    std::set<std::string> paths = ListedPaths(frame_);
    EXPECT_EQ(paths.count(Backup("phones", "00008030-000A")), 1u);
    EXPECT_EQ(paths.count(Backup("other", "00008120-000C")), 1u);

    ASSERT_TRUE(wxFileName::Rmdir(wxString::FromUTF8(tmp_.Path("other")), wxPATH_RMDIR_RECURSIVE));
    frame_ = Restart();
    paths = ListedPaths(frame_);
    EXPECT_EQ(paths.count(Backup("phones", "00008030-000A")), 1u);
    EXPECT_EQ(paths.count(Backup("other", "00008120-000C")), 0u);
    EXPECT_EQ(RememberedFolders(store_).Folders(),
              std::vector<wxString>{wxString::FromUTF8(tmp_.Path("phones"))});
}

// The chooser opens on a folder, never on the toolkit's recent files: home at first, then
// the folder opened last.
TEST_F(OpenFolderTest, TheChooserOpensOnHomeAndThenOnTheFolderOpenedLast) {
    wxCommandEvent open(wxEVT_MENU, MainFrameIDeviceBackup::kOpenFolderCommand);
    open.SetEventObject(frame_);
    wxString start;
    wxTEST_DIALOG(frame_->ProcessWindowEvent(open), NoteStartFolder(&start));
    EXPECT_EQ(start, wxGetHomeDir());
    wxTEST_DIALOG(frame_->ProcessWindowEvent(open), ExpectFolder(tmp_.Path("phones")));
    wxTEST_DIALOG(frame_->ProcessWindowEvent(open), NoteStartFolder(&start));
    EXPECT_EQ(start, wxString::FromUTF8(tmp_.Path("phones")));
}
