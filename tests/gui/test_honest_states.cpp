// What the screens say when there is little to show or something is wrong: the empty
// backup list, Start Scan on a damaged backup, the counts before a kind is picked and the
// message after Recover, each in English, German and Japanese (screenshots when asked).

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/dirdlg.h>
#include <wx/gauge.h>
#include <wx/grid.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bridge/device.h"
#include "bridge/domain_quarn.h"
#include "bridge/tree_ctrl_icon_kind.h"
#include "common/launcher.h"
#include "common/platform.h"
#include "common/product_info.h"
#include "common/zone_text.h"
#include "fixture/address_book_fixture.h"
#include "fixture/backup_builder.h"
#include "fixture/call_history_fixture.h"
#include "fixture/protected_backup.h"
#include "gui_test_support.h"
#include "shell/main_frame_idevice_backup.h"
#include "window/base/dh_tree_ctrl.h"
#include "window/base/dh_word_button.h"
#include "window/base/xy_grid.h"
#include "window/content/dh_recovery_kind_window.h"
#include "window/content/dh_recovery_list_window.h"
#include "window/content/kind_status_text.h"

namespace {

const int kLanguages[] = {58, 89, 112};

using guitest::ExpectFolder;

wxPoint Centre(wxWindow* window) {
    return window->ClientToScreen(wxPoint(window->GetSize().x / 2, window->GetSize().y / 2));
}

class HonestStates : public ::testing::Test {
  protected:
    void TearDown() override {
        if (frame_ != nullptr) {
            Choose(58);
            const std::vector<Device*> devices = frame_->GetListWindow()->GetDevices();
            MainFrameIDeviceBackup* frame = frame_;
            frame_ = nullptr;
            frame->Destroy();
            EXPECT_TRUE(guitest::WaitFor("the window to go",
                                         [&] { return !wxTopLevelWindows.Find(frame); }));
            guitest::FreeDevices(devices);
        }
        home_.reset();
        // The next test gets a window of the process's own home, as start-up gives.
        MainFrameIDeviceBackup* fresh = new MainFrameIDeviceBackup;
        EXPECT_TRUE(fresh->Create(2000, GetWholeProductAlias()));
        wxTheApp->SetTopWindow(fresh);
        fresh->Show();
        guitest::Settle();
    }

    // A window that lists the backups of folder's home.
    void OpenWindow(const fixture::TempDir& home) {
        home_.reset(new fixture::ScopedHome(home.path()));
        if (wxWindow* top = wxTheApp->GetTopWindow()) {
            top->Destroy();
            ASSERT_TRUE(guitest::WaitFor("the earlier window to go",
                                         [&] { return !wxTopLevelWindows.Find(top); }));
        }
        frame_ = new MainFrameIDeviceBackup;
        ASSERT_TRUE(frame_->Create(2000, GetWholeProductAlias()));
        wxTheApp->SetTopWindow(frame_);
        frame_->Show();
        ASSERT_TRUE(guitest::WaitFor("the backups to be read",
                                     [&] { return frame_->GetListWindow()->IsDevicesRead(); }));
        guitest::Settle();
    }

    void Choose(int code) {
        wxCommandEvent command(wxEVT_MENU, code);
        frame_->ProcessWindowEvent(command);
        guitest::Settle();
    }

    void Shot(const std::string& name, int code) {
        frame_->Raise();
        guitest::Settle();
        guitest::SaveScreenshot(guitest::GrabClient(frame_), name + "-" + std::to_string(code));
    }

    void ScanNamed(const char* name) {
        const std::vector<Device*>& devices = frame_->GetListWindow()->GetDevices();
        for (size_t i = 0; i < devices.size(); ++i) {
            if (devices[i]->deviceName == wxString::FromUTF8(name)) {
                ScanRow(static_cast<int>(i));
                return;
            }
        }
        ADD_FAILURE() << "no backup named " << name;
    }

    void ScanRow(int row) {
        DhRecoveryListWindow* list = frame_->GetListWindow();
        list->GetGrid()->SelectRow(row);
        guitest::Click(Centre(list->GetScanButton()));
    }

    std::unique_ptr<fixture::ScopedHome> home_;
    MainFrameIDeviceBackup* frame_ = nullptr;
};

TEST_F(HonestStates, AnEmptyListSaysWhereItLooked) {
    fixture::TempDir home;
    OpenWindow(home);
    DhRecoveryListWindow* list = frame_->GetListWindow();
    ASSERT_TRUE(list->GetDevices().empty());
    EXPECT_TRUE(list->GetEmptyNote()->IsShown());
    const wxString root = Platform::BackupRoot();
    EXPECT_EQ(root,
              wxString::FromUTF8(home.path()) + "/Library/Application Support/MobileSync/Backup");
    for (int code : kLanguages) {
        Choose(code);
        EXPECT_EQ(list->GetEmptyNote()->GetLabelText().Freq('\n') >= 0, true);
        wxString label = list->GetEmptyNote()->GetLabel();
        label.Replace("\n", " ");
        EXPECT_NE(label.find(root.AfterLast('/')), wxString::npos) << label.utf8_string();
        EXPECT_EQ(label.Left(12),
                  wxString::Format(wxGetTranslation("No backup was found in %s."), root).Left(12));
        Shot("empty-list", code);
    }
    // Start Scan on the empty list points at the menu entry that opens other folders.
    Choose(58);
    guitest::ShownMessage shown;
    wxTEST_DIALOG(
        {
            wxCommandEvent scan(wxEVT_BUTTON, DhRecoveryListWindow::kScanId);
            list->OnScan(scan);
        },
        guitest::ExpectMessage(&shown, wxID_OK));
    EXPECT_NE(shown.message.find(wxString::FromUTF8("File \u2192 Open Backup Folder")),
              wxString::npos)
        << shown.message.utf8_string();
    EXPECT_TRUE(list->IsShown());
}

TEST_F(HonestStates, OpeningAFolderOnAnEmptyRootLeavesNothingOverTheRow) {
    fixture::TempDir home;
    fixture::BackupBuilder elsewhere(home.Path("elsewhere/00008030-000A"),
                                     fixture::ManifestKind::Db);
    elsewhere.SetInfoPlist(fixture::PlistDict().SetString("Device Name", "Ann's iPhone"));
    elsewhere.SetManifestPlist(fixture::PlistDict().SetBool("IsEncrypted", false));
    ASSERT_TRUE(elsewhere.Write());
    OpenWindow(home);
    DhRecoveryListWindow* list = frame_->GetListWindow();
    ASSERT_TRUE(list->GetEmptyNote()->IsShown());
    ASSERT_TRUE(frame_->OpenBackupFolder(wxString::FromUTF8(home.Path("elsewhere"))));
    frame_->Raise();
    guitest::Settle();
    EXPECT_FALSE(list->GetEmptyNote()->IsShown());
    wxWindow* body = list->GetGrid()->GetGridWindow();
    const wxImage shown = guitest::GrabClient(body);
    // What the grid draws by itself, with no note ever over it.
    list->GetEmptyNote()->Hide();
    body->Refresh();
    body->Update();
    guitest::Settle();
    const wxImage clean = guitest::GrabClient(body);
    ASSERT_EQ(shown.GetSize(), clean.GetSize());
    long differing = 0;
    for (int y = 0; y < shown.GetHeight(); ++y) {
        for (int x = 0; x < shown.GetWidth(); ++x) {
            if (shown.GetRed(x, y) != clean.GetRed(x, y) ||
                shown.GetGreen(x, y) != clean.GetGreen(x, y) ||
                shown.GetBlue(x, y) != clean.GetBlue(x, y)) {
                ++differing;
            }
        }
    }
    EXPECT_EQ(differing, 0);
    Shot("opened-on-empty-root", 58);
}

TEST_F(HonestStates, ADamagedBackupIsNamedOnStartScan) {
    fixture::TempDir home;
    fixture::BackupBuilder damaged(
        home.Path("Library/Application Support/MobileSync/Backup/damaged"),
        fixture::ManifestKind::Db);
    damaged.SetInfoPlist(fixture::PlistDict().SetString("Device Name", "Damaged iPhone"));
    damaged.SetManifestPlist(fixture::PlistDict().SetBool("IsEncrypted", false));
    ASSERT_TRUE(damaged.Write());
    // Cut short, as a copy that stopped half way leaves it.
    ASSERT_EQ(truncate((damaged.BackupPath() + "/Manifest.db").c_str(), 100), 0);
    OpenWindow(home);
    ASSERT_EQ(frame_->GetListWindow()->GetDevices().size(), 1u);
    for (int code : kLanguages) {
        Choose(code);
        guitest::ShownMessage shown;
        wxTEST_DIALOG(
            {
                ScanRow(0);
                ASSERT_TRUE(guitest::WaitFor("the list to come back",
                                             [&] { return frame_->GetListWindow()->IsShown(); }));
            },
            guitest::ExpectMessage(&shown, wxID_OK));
        EXPECT_EQ(shown.message,
                  wxString::Format(
                      wxGetTranslation("This backup cannot be read: its file %s is damaged or "
                                       "incomplete."),
                      "Manifest.db"));
        EXPECT_FALSE(frame_->GetKindWindow()->IsShown());
        EXPECT_TRUE(frame_->GetKindWindow()->GetBackButton()->IsEnabled());
    }
}

TEST_F(HonestStates, CountsUntilAKindIsPickedAndTheRecoverMessage) {
    fixture::TempDir home;
    const std::string generator = std::string(KELVANE_STAGE_DIR) + "/kelvane-demo-backup";
    ASSERT_EQ(std::system(("'" + generator + "' '" + home.path() + "' > /dev/null 2>&1").c_str()),
              0);
    OpenWindow(home);
    DhRecoveryKindWindow* browser = frame_->GetKindWindow();
    ScanNamed("Mia's iPhone");
    ASSERT_TRUE(guitest::WaitFor(
        "the scan", [&] { return browser->GetPending() == 0; }, 30000));
    guitest::Settle();
    std::vector<wxString> opened;
    const Launcher::Hook previous =
        Launcher::SetHook([&](const wxString& target) { opened.push_back(target); });
    fixture::TempDir out;
    for (int code : kLanguages) {
        SCOPED_TRACE(code);
        Choose(code);
        ASSERT_TRUE(browser->GetSummary()->IsShown());
        const wxString summary = browser->GetSummaryText();
        EXPECT_TRUE(summary.StartsWith(wxGetTranslation("This backup holds:"))) << summary;
        EXPECT_NE(summary.find(wxGetTranslation("Call History") + ":  18"), wxString::npos)
            << summary;
        EXPECT_EQ(browser->GetGauge()->GetValue(), 100);
        Shot("summary", code);

        // A grid replaces the counts; Recover then tells where the items went, and its
        // button opens that folder.
        DhTreeCtrl* tree = browser->GetTree();
        tree->SelectItem(browser->GetKindNode(TreeCtrlIcon_Contact));
        tree->SelectItem(browser->GetKindNode(TreeCtrlIcon_CallHistory));
        guitest::Settle();
        EXPECT_FALSE(browser->GetSummary()->IsShown());
        ASSERT_TRUE(guitest::WaitFor("the rows", [&] {
            return browser->GetQueuedReportBatches() == 0 && browser->GetCurrentGrid() != nullptr;
        }));
        browser->GetCheckAll()->SetValue(false);
        guitest::Click(Centre(browser->GetCheckAll()));
        guitest::ShownMessage result;
        wxTEST_DIALOG(
            {
                guitest::Click(Centre(browser->GetRecoverButton()));
                ASSERT_TRUE(
                    guitest::WaitFor("the export", [&] { return browser->GetPending() == 0; }));
                guitest::Settle();
            },
            ExpectFolder(out.path()), guitest::ExpectMessage(&result, wxID_YES));
        const wxString format = wxGetTranslation("Items recovered: %d\nReport: %s\nFolder: %s");
        EXPECT_TRUE(result.message.StartsWith(wxString::Format(format.BeforeFirst('\n'), 18)))
            << result.message;
        EXPECT_TRUE(result.message.EndsWith(wxString::FromUTF8(out.path()))) << result.message;
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened.back(), wxString::FromUTF8(out.path()));

        // Back (a real click) shows the list with the scanned row selected in the
        // selection's own colour, not the toolkit's unfocused grey under white text.
        guitest::Click(Centre(browser->GetBackButton()));
        DhRecoveryListWindow* list = frame_->GetListWindow();
        ASSERT_TRUE(list->IsShown());
        EXPECT_TRUE(list->GetGrid()->HasFocus());
        const wxArrayInt selected = list->GetGrid()->GetSelectedRows();
        ASSERT_EQ(selected.size(), 1u);
        const wxRect cell = list->GetGrid()->CellToRect(selected[0], 2);
        const wxImage seen = guitest::GrabClient(list->GetGrid()->GetGridWindow());
        const wxColour want = list->GetGrid()->GetSelectionBackground();
        const int x = cell.GetRight() - 3;
        const int y = cell.y + 3;
        EXPECT_EQ(wxColour(seen.GetRed(x, y), seen.GetGreen(x, y), seen.GetBlue(x, y)), want);
        Shot("list-after-back", code);
        ScanNamed("Mia's iPhone");
        guitest::Settle();
    }
    Launcher::SetHook(previous);
}

// A kind the library could not read whole is no empty kind: the tree marks a damaged or
// undecryptable database with the warning icon and the grid's place says why; a backup
// that simply holds no such database says so quietly, without the icon.
TEST_F(HonestStates, AKindThatCannotBeReadSaysWhyInTheGridsPlace) {
    fixture::TempDir home;
    fixture::BackupBuilder plain(
        home.Path("Library/Application Support/MobileSync/Backup/calls-damaged"),
        fixture::ManifestKind::Db);
    plain.SetInfoPlist(fixture::PlistDict().SetString("Device Name", "Cut iPhone"));
    plain.SetManifestPlist(fixture::PlistDict().SetBool("IsEncrypted", false));
    fixture::AddressBookFixture book;
    book.AddPerson(1, "Ann", nullptr, "Lee");
    ASSERT_TRUE(book.Write(home.Path("book.db")));
    plain.AddFileFromDisk("HomeDomain", "Library/AddressBook/AddressBook.sqlitedb",
                          home.Path("book.db"));
    // A sound call database cut in half, as a copy that stopped part-way leaves it.
    fixture::CallHistoryStoreFixture calls;
    for (int i = 0; i < 400; ++i)
        calls.Add(fixture::StoreCall().Address("+4915123456789").Date(600000000 + i).Duration(i));
    ASSERT_TRUE(calls.Write(home.Path("calls.db")));
    const std::string bytes = fixture::ReadFile(home.Path("calls.db"));
    plain.AddFile("HomeDomain", "Library/CallHistoryDB/CallHistory.storedata",
                  bytes.substr(0, bytes.size() / 2));
    ASSERT_TRUE(plain.Write());
    // A protected backup whose address book was stored without its key.
    fixture::EncryptionOptions options;
    options.keylessFiles = {fixture::ProtectedBackup::kContactsPath};
    fixture::ProtectedBackup locked(fixture::ManifestKind::Db, options);
    ASSERT_TRUE(locked.ok());
    OpenWindow(home);
    ASSERT_TRUE(frame_->OpenBackupFolder(wxString::FromUTF8(locked.EncryptedPath())));
    guitest::Settle();
    DhRecoveryKindWindow* browser = frame_->GetKindWindow();
    DhTreeCtrl* tree = browser->GetTree();

    const auto pick = [&](int kind) {
        tree->SelectItem(browser->GetKindNode(TreeCtrlIcon_Safari));
        tree->SelectItem(browser->GetKindNode(kind));
        guitest::Settle();
    };
    const auto expectStatus = [&](int kind, int status, bool warning) {
        SCOPED_TRACE(kind);
        pick(kind);
        EXPECT_EQ(browser->GetDevice()->ContentStatus(kind), status);
        ASSERT_TRUE(browser->GetStatusPanel()->IsShown());
        EXPECT_FALSE(browser->GetCurrentGrid()->IsShown());
        EXPECT_EQ(browser->GetStatusText(), KindStatusText::For(kind, status));
        for (wxTreeItemIcon which : {wxTreeItemIcon_Normal, wxTreeItemIcon_Selected}) {
            EXPECT_EQ(tree->GetItemImage(browser->GetKindNode(kind), which),
                      warning ? DhTreeCtrl::kWarningImage : kind);
        }
        EXPECT_EQ(browser->GetStatusPanel()->GetChildren().front()->IsShown(), warning);
        // The whole sentence is on show, not cut at the label's first size.
        const wxStaticText* label =
            dynamic_cast<wxStaticText*>(browser->GetStatusPanel()->GetChildren().back());
        ASSERT_NE(label, nullptr);
        EXPECT_GE(label->GetSize().x, label->GetTextExtent(label->GetLabel()).x);
    };

    ScanNamed("Cut iPhone");
    ASSERT_TRUE(guitest::WaitFor(
        "the scan", [&] { return browser->GetPending() == 0; }, 30000));
    // The summary counts say which of them may not be all the backup holds.
    guitest::Settle();
    const wxString summary = browser->GetSummaryText();
    EXPECT_NE(summary.find(wxGetTranslation("Call History") + ":  0  " +
                           wxString::FromUTF8("\u26A0 ") + wxGetTranslation("unreadable")),
              wxString::npos)
        << summary;
    EXPECT_EQ(summary.Freq(0x26A0), 1u) << summary;
    Shot("summary-unreadable", 58);
    for (int code : kLanguages) {
        SCOPED_TRACE(code);
        Choose(code);
        expectStatus(TreeCtrlIcon_CallHistory, 2, true);
        EXPECT_EQ(browser->GetStatusText(),
                  wxGetTranslation("The call history database in this backup is damaged."));
        // The status line names the zone the times are shown in, in the language on show.
        EXPECT_TRUE(browser->GetZoneLine()->IsShown());
        EXPECT_EQ(browser->GetZoneLine()->GetLabel(), ZoneText::Said());
        Shot("calls-damaged", code);
        expectStatus(TreeCtrlIcon_Note, 1, false);
        EXPECT_EQ(browser->GetStatusText(),
                  wxGetTranslation("This backup holds no notes database."));
        // A kind that was read shows its grid, and no icon but its own.
        pick(TreeCtrlIcon_Contact);
        EXPECT_FALSE(browser->GetStatusPanel()->IsShown());
        EXPECT_TRUE(browser->GetCurrentGrid()->IsShown());
        EXPECT_EQ(tree->GetItemImage(browser->GetKindNode(TreeCtrlIcon_Contact)),
                  TreeCtrlIcon_Contact);
    }
    Choose(58);
    guitest::Click(Centre(browser->GetBackButton()));
    ASSERT_TRUE(frame_->GetListWindow()->IsShown());

    // The protected one, unlocked here as its dialog would.
    const std::vector<Device*>& devices = frame_->GetListWindow()->GetDevices();
    int row = -1;
    for (size_t i = 0; i < devices.size(); ++i) {
        if (devices[i]->isEncrypted != 0) row = static_cast<int>(i);
    }
    ASSERT_GE(row, 0);
    ASSERT_EQ(DomainQuarn::UnlockBackup(devices[row]->backup, options.password.c_str()), 0);
    devices[row]->isEncrypted = 0;
    ScanRow(row);
    ASSERT_TRUE(guitest::WaitFor(
        "the scan", [&] { return browser->GetPending() == 0; }, 30000));
    for (int code : kLanguages) {
        SCOPED_TRACE(code);
        Choose(code);
        expectStatus(TreeCtrlIcon_Contact, 3, true);
        EXPECT_EQ(
            browser->GetStatusText(),
            wxGetTranslation("The address book database in this backup could not be decrypted."));
        Shot("contacts-undecryptable", code);
    }
}

}  // namespace
