// The backup list screen on its own, over backups written into a scoped home: the rows,
// their marks and placeholders, the one-time read, Start Scan's refusal and hand-over,
// the button's layout and the texts after a language switch.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <map>
#include <string>
#include <vector>

#include "bridge/device.h"
#include "bridge/record_list.h"
#include "bridge/tree_ctrl_icon_kind.h"
#include "common/domain_face.h"
#include "common/image_util.h"
#include "common/product_info.h"
#include "fixture/backup_builder.h"
#include "gui_test_support.h"
#include "service/service.h"
#include "shell/main_frame_idevice_backup.h"
#include "window/base/dh_pdf_item_grid_cell_renderer.h"
#include "window/base/dh_word_button.h"
#include "window/base/xy_grid.h"
#include "window/content/dh_password_dialog.h"
#include "window/content/dh_recovery_list_window.h"

namespace {

using fixture::PlistDict;

const char kUnreadable[] = "This protected backup cannot be read: its keys are missing or damaged.";

// Stands in for the content browser: records what Start Scan hands over.
class RecordingObserver : public CjxObserver {
  public:
    void AcceptMessage(CjxSubject* from, void* message) override {
        senders.push_back(from);
        messages.push_back(static_cast<Device*>(message));
    }
    std::vector<CjxSubject*> senders;
    std::vector<Device*> messages;
};

bool WriteBackup(const std::string& folder, const PlistDict& info, bool encrypted) {
    fixture::BackupBuilder backup(folder, fixture::ManifestKind::Db);
    backup.SetInfoPlist(info);
    backup.SetManifestPlist(PlistDict().SetBool("IsEncrypted", encrypted));
    return backup.Write();
}

class ListWindowTest : public ::testing::Test {
  protected:
    ListWindowTest() : home_(tmp_.path()), zone_("UTC0") {}

    void SetUp() override {
        const std::string root = home_.BackupRoot();
        ASSERT_TRUE(WriteBackup(
            root + "/full",
            PlistDict()
                .SetString("Device Name", "Ann's phone")
                .SetString("Product Name", "iPhone 12")
                .SetString("Product Type", "iPhone13,2")
                .SetString("Product Version", "17.1")
                .SetString("Serial Number", "F2LXK0ABCD")
                .SetDate("Last Backup Date", fixture::Seconds2001(2024, 11, 5, 10, 20, 30)),
            false));
        ASSERT_TRUE(WriteBackup(root + "/locked",
                                PlistDict()
                                    .SetString("Device Name", "Office iPad")
                                    .SetString("Product Type", "iPad8,1")
                                    .SetString("Product Version", "16.4"),
                                true));
        ASSERT_TRUE(WriteBackup(root + "/bare", PlistDict(), false));
    }

    void TearDown() override {
        if (frame_ != nullptr) {
            const std::vector<Device*> devices = list_->GetDevices();
            frame_->Destroy();
            guitest::Settle();
            guitest::FreeDevices(devices);
        }
    }

    // A screen over the list screen's piece of the main background, after its first idle.
    DhRecoveryListWindow* Open() {
        const wxRect place = *DomainFace::GetEntry("/face/listwindow");
        background_ = ImageUtil::GetBitmapResource("image/base/bg.png", wxBITMAP_TYPE_PNG);
        piece_ = ImageUtil::GetBackgroundImageFromPosition(background_, place.x, place.y,
                                                           place.width, place.height);
        frame_ = new wxFrame(nullptr, wxID_ANY, "list", wxPoint(20, 20), place.GetSize());
        frame_->SetClientSize(place.GetSize());
        list_ = new DhRecoveryListWindow;
        EXPECT_TRUE(list_->Create(&piece_, frame_, 0, wxPoint(0, 0), place.GetSize()));
        list_->AddObserver(&observer_);
        frame_->Show();
        EXPECT_TRUE(
            guitest::WaitFor("the backup list to be read", [&] { return list_->IsDevicesRead(); }));
        guitest::Settle();
        return list_;
    }

    // Row of each listed backup by its folder name (the listing keeps the folder's order).
    std::map<std::string, int> RowsByFolder() const {
        std::map<std::string, int> rows;
        const std::vector<Device*>& devices = list_->GetDevices();
        for (size_t i = 0; i < devices.size(); ++i) {
            const std::string path = devices[i]->backup->backupPath;
            const size_t end = path.size() - 1;
            const size_t start = path.rfind('/', end - 1) + 1;
            rows[path.substr(start, end - start)] = static_cast<int>(i);
        }
        return rows;
    }

    // Item type and text of the first cell's renderer.
    std::pair<int, wxString> Mark(int row) const {
        wxGridCellRenderer* renderer = list_->GetGrid()->GetCellRenderer(row, 0);
        auto* marked = dynamic_cast<DhPdfItemGridCellRenderer*>(renderer);
        std::pair<int, wxString> mark(-1, wxString());
        if (marked != nullptr) {
            mark = {marked->GetItemType(), marked->GetItemText()};
        }
        renderer->DecRef();
        return mark;
    }

    std::vector<wxString> Cells(int row) const {
        std::vector<wxString> cells;
        for (int col = 1; col < DhRecoveryListWindow::kColumnCount; ++col) {
            cells.push_back(list_->GetGrid()->GetCellValue(row, col));
        }
        return cells;
    }

    fixture::TempDir tmp_;
    fixture::ScopedHome home_;
    fixture::ScopedTimeZone zone_;
    wxBitmap background_;
    wxBitmap piece_;
    wxFrame* frame_ = nullptr;
    DhRecoveryListWindow* list_ = nullptr;
    RecordingObserver observer_;
};

TEST_F(ListWindowTest, ListsEveryBackupOnceWithItsMarkAndPlaceholders) {
    DhRecoveryListWindow* list = Open();
    XyGrid* grid = list->GetGrid();
    EXPECT_EQ(list->GetId(), 0);
    EXPECT_TRUE(list->HasFlag(wxBORDER_NONE));
    EXPECT_EQ(grid->GetRect(), *DomainFace::GetEntry("/face/listwindow/grid"));
    ASSERT_EQ(grid->GetNumberCols(), 5);
    const std::vector<wxString> labels = {"Device Name", "Model", "Version", "Backup Date",
                                          "Serial Number"};
    const std::vector<int> widths = {160, 100, 100, 130, 100};
    for (int col = 0; col < 5; ++col) {
        EXPECT_EQ(grid->GetColLabelValue(col), labels[col]);
        EXPECT_EQ(grid->GetColSize(col), widths[col]);
    }
    EXPECT_EQ(grid->GetRowLabelSize(), 0);
    EXPECT_EQ(grid->GetSelectionMode(), wxGrid::wxGridSelectRows);

    ASSERT_EQ(grid->GetNumberRows(), 3);
    std::map<std::string, int> rows = RowsByFolder();
    ASSERT_EQ(rows.size(), 3u);

    const int full = rows["full"];
    EXPECT_EQ(Mark(full), std::make_pair(int(DhPdfItemGridCellRenderer::kLock),
                                         wxString::FromUTF8("Ann's phone")));
    EXPECT_EQ(Cells(full),
              (std::vector<wxString>{"iPhone 12", "17.1", "2024-11-05 10:20:30", "F2LXK0ABCD"}));
    // No product name: the model identifier stands in; password protected: delete mark.
    const int locked = rows["locked"];
    EXPECT_EQ(Mark(locked),
              std::make_pair(int(DhPdfItemGridCellRenderer::kDelete), wxString("Office iPad")));
    EXPECT_EQ(Cells(locked),
              (std::vector<wxString>{"iPad (iPad8,1)", "16.4", "----------", "----------"}));
    const int bare = rows["bare"];
    EXPECT_EQ(Mark(bare),
              std::make_pair(int(DhPdfItemGridCellRenderer::kLock), wxString("Unknown")));
    EXPECT_EQ(Cells(bare), std::vector<wxString>(4, "----------"));

    for (int col = 0; col < 5; ++col) {
        int horizontal = 0;
        int vertical = 0;
        grid->GetCellAlignment(full, col, &horizontal, &vertical);
        EXPECT_EQ(horizontal, wxALIGN_LEFT);
        EXPECT_EQ(vertical, wxALIGN_CENTRE);
        EXPECT_TRUE(grid->IsReadOnly(full, col));
    }

    // A backup made after the first idle is not listed until the next start.
    ASSERT_TRUE(WriteBackup(home_.BackupRoot() + "/later",
                            PlistDict().SetString("Device Name", "Later"), false));
    wxIdleEvent idle;
    list->ProcessWindowEvent(idle);
    guitest::Settle();
    EXPECT_EQ(grid->GetNumberRows(), 3);
    EXPECT_EQ(list->GetDevices().size(), 3u);
}

TEST_F(ListWindowTest,
       StartScanAsksForThePasswordOfAProtectedBackupAndHandsOverTheFirstSelectedRow) {
    DhRecoveryListWindow* list = Open();
    std::map<std::string, int> rows = RowsByFolder();
    wxCommandEvent scan(wxEVT_BUTTON, DhRecoveryListWindow::kScanId);

    // Nothing selected: the user is asked to choose a backup, and nothing else happens.
    list->GetGrid()->ClearSelection();
    guitest::ShownMessage choose;
    wxTEST_DIALOG(guitest::Click(list->GetScanButton()->ClientToScreen(
                      wxPoint(list->GetScanButton()->GetSize().x / 2, 10))),
                  guitest::ExpectMessage(&choose, wxID_OK));
    EXPECT_EQ(choose.message, "Choose a backup in the list first.");
    EXPECT_TRUE(observer_.messages.empty());
    EXPECT_TRUE(list->IsShown());

    // A protected backup asks for its password: Cancel stays on this screen, and a
    // backup whose keys cannot be read (this one has no keybag) says so.
    list->GetGrid()->SelectRow(rows["locked"]);
    wxTEST_DIALOG(list->ProcessWindowEvent(scan),
                  wxExpectDismissableModal<DhPasswordDialog>(wxID_CANCEL));
    EXPECT_TRUE(observer_.messages.empty());
    EXPECT_TRUE(list->IsShown());
    guitest::ShownMessage shown;
    wxTEST_DIALOG(list->ProcessWindowEvent(scan),
                  wxExpectDismissableModal<DhPasswordDialog>(wxID_ABORT),
                  guitest::ExpectMessage(&shown, wxID_OK));
    EXPECT_TRUE(shown.shown);
    EXPECT_EQ(shown.message, kUnreadable);
    EXPECT_EQ(shown.caption, GetWholeProductAlias());
    EXPECT_TRUE(shown.style & wxOK);
    EXPECT_TRUE(observer_.messages.empty());
    EXPECT_TRUE(list->IsShown());

    // Two rows selected: the first one selected is the one scanned.
    list->GetGrid()->SelectRow(rows["bare"]);
    list->GetGrid()->SelectRow(rows["full"], true);
    list->ProcessWindowEvent(scan);
    ASSERT_EQ(observer_.messages.size(), 1u);
    EXPECT_EQ(observer_.senders[0], static_cast<CjxSubject*>(list));
    EXPECT_EQ(observer_.messages[0], list->GetDevices()[rows["bare"]]);
    EXPECT_FALSE(list->IsShown());

    // The browser's Back: the screen comes back with its selection.
    list->AcceptMessage(nullptr, nullptr);
    EXPECT_TRUE(list->IsShown());
    const wxArrayInt selected = list->GetGrid()->GetSelectedRows();
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0], rows["bare"]);
}

TEST_F(ListWindowTest, StartScanStaysTenPixelsFromTheRightEdge) {
    DhRecoveryListWindow* list = Open();
    DhWordButton* button = list->GetScanButton();
    const wxPoint skin = DomainFace::GetEntry("/face/listwindow/scan-button")->GetPosition();
    EXPECT_EQ(button->GetText(), "Start Scan");
    EXPECT_EQ(button->GetPosition().y, skin.y);
    EXPECT_EQ(button->GetRect().GetRight() + 1, list->GetSize().x - 10);

    button->SetText("A much longer caption than Start Scan", button->GetFont());
    guitest::Settle();
    EXPECT_EQ(button->GetRect().GetRight() + 1, list->GetSize().x - 10);
    EXPECT_EQ(button->GetPosition().y, skin.y);
}

// Through the real main window: a switch re-texts the columns and the button.
TEST(ListWindowLanguage, ASwitchRelabelsColumnsAndButton) {
    auto* frame = dynamic_cast<MainFrameIDeviceBackup*>(wxTheApp->GetTopWindow());
    ASSERT_NE(frame, nullptr);
    DhRecoveryListWindow* list = frame->GetListWindow();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetId(), MainFrameIDeviceBackup::kListWindowId);
    EXPECT_EQ(list->GetRect(), *DomainFace::GetEntry("/face/listwindow"));
    EXPECT_TRUE(list->IsShown());

    auto choose = [frame](int code) {
        wxCommandEvent command(wxEVT_MENU, code);
        command.SetEventObject(frame);
        frame->ProcessWindowEvent(command);
        guitest::Settle();
    };
    choose(89);
    EXPECT_EQ(list->GetGrid()->GetColLabelValue(0), wxString::FromUTF8("Gerätename"));
    EXPECT_EQ(list->GetScanButton()->GetText(), "Scan starten");
    EXPECT_EQ(list->GetScanButton()->GetRect().GetRight() + 1, list->GetSize().x - 10);
    frame->Raise();
    guitest::Settle();
    guitest::SaveScreenshot(guitest::GrabClient(frame), "backup-list-german");
    choose(58);
    EXPECT_EQ(list->GetGrid()->GetColLabelValue(0), "Device Name");
    EXPECT_EQ(list->GetScanButton()->GetText(), "Start Scan");
}

}  // namespace
