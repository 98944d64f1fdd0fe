// The whole program on a home with four backups: the demo generator's three (two described
// by Manifest.db, one of them a modern phone, one by Manifest.mbdb) and a
// password-protected one. The main window is
// opened the way start-up opens it; the test then does what a user does: reads the list,
// is asked for the password of the protected backup and cancels, scans each other one,
// opens every kind, checks rows and pictures, recovers them into a folder and goes back
// and scans again. What the screens show is compared with what the library reads from the same
// backups, the reports are parsed row by row and the copies compared byte for byte with the
// backup's files.

#include <gtest/gtest.h>
#include <plist/plist.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dirdlg.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bridge/device.h"
#include "bridge/dh_thread_event.h"
#include "bridge/kind_table.h"
#include "bridge/record_list.h"
#include "bridge/tree_ctrl_icon_kind.h"
#include "fixture/backup_builder.h"
#include "gui_test_support.h"
#include "service/service.h"
#include "shell/dh_toolbar.h"
#include "shell/main_frame_idevice_backup.h"
#include "window/base/dh_bottom_word_button.h"
#include "window/base/dh_pdf_item_grid_cell_renderer.h"
#include "window/base/dh_photo_check_cell_render.h"
#include "window/base/dh_tree_ctrl.h"
#include "window/base/dh_word_button.h"
#include "window/base/xy_grid.h"
#include "window/content/dh_kind_message_window.h"
#include "window/content/dh_password_dialog.h"
#include "window/content/dh_recovery_kind_window.h"
#include "window/content/dh_recovery_list_window.h"
#include "window/content/picture_preview.h"

namespace {

using fixture::PlistDict;

const int kLoadOrder[] = {1, 0, 4, 5, 6, 7, 2, 3, 8, 9, 10};
const char* const kLabels[] = {"Call History", "Contacts",    "Messages", "Attachments",
                               "Notes",        "Safari",      "Calendar", "Reminders",
                               "Voice Memos",  "Camera Roll", "Photos"};
// A text kind: the key of the library's item that one grid column and one report column
// show, and the report's file name.
struct TextKind {
    int kind;
    const char* key;
    int gridColumn;
    int reportColumn;
    const char* report;  // null: the kind is recovered as copies
};
const TextKind kTextKinds[] = {
    {CT_CALL_HISTORY, "address", 2, 2, "Call History.html"},
    {CT_CONTACT, "name", 1, 1, "Contacts.html"},
    {CT_SMS, "phone", 2, 2, "Messages.html"},
    {CT_NOTE, "title", 2, 2, "Notes.html"},
    {CT_SAFARI, "url", 3, 3, "Safari.html"},
    {CT_CALENDAR, "title", 1, 1, "Calendar.html"},
    {CT_REMINDER, "title", 1, 1, "Reminders.html"},
    {CT_VOICE_MEMO, "name", 1, -1, nullptr},
};
const int kPictureKinds[] = {CT_SMS_ATTACHMENT, CT_CAMERA_ROLL, CT_PHOTO};

typedef std::map<std::string, std::string> Item;
typedef std::map<int, std::vector<Item>> Content;  // by content type

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

// Every string entry of each dictionary of a content list.
std::vector<Item> Items(plist_t list) {
    std::vector<Item> items;
    for (uint32_t i = 0; list != nullptr && i < plist_array_get_size(list); ++i) {
        plist_t dict = plist_array_get_item(list, i);
        Item item;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(dict, &iter);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(dict, iter, &key, &value);
            if (key == nullptr) break;
            if (plist_get_node_type(value) == PLIST_STRING) {
                char* text = nullptr;
                plist_get_string_val(value, &text);
                item[key] = text != nullptr ? text : "";
                free(text);
            }
            free(key);
        }
        free(iter);
        items.push_back(item);
    }
    return items;
}

// What the library reads from every backup of the current home, by backup folder.
std::map<std::string, Content> ReadThroughTheLibrary() {
    std::map<std::string, Content> content;
    DataRecoveryService* service = CreateDataRecoveryService();
    BackupDevice* list = service->GetBackupDeviceList();
    for (BackupDevice* device = list; device != nullptr; device = device->next) {
        if (device->isEncrypted != 0 || service->AnalyzeBackup(device) != 1) continue;
        for (int type : kLoadOrder) {
            plist_t items = service->GetContentList(device, static_cast<iDeviceContentType>(type));
            content[device->backupPath][type] = Items(items);
            plist_free(items);
            // The kind's deleted items, kept under the id of their load event.
            items = service->GetDeletedContentList(device, static_cast<iDeviceContentType>(type));
            content[device->backupPath][kDeletedListEventId + type] = Items(items);
            plist_free(items);
        }
    }
    service->FreeBackupDevice(list);
    FreeiDeviceBackupService(service);
    return content;
}

using guitest::ExpectFolder;

// The data rows of an HTML report: the cells of every row that has <td> cells, unescaped.
std::vector<std::vector<std::string>> ReportRows(const std::string& html) {
    std::vector<std::vector<std::string>> rows;
    size_t at = 0;
    while ((at = html.find("<tr>", at)) != std::string::npos) {
        const size_t end = html.find("</tr>", at);
        const std::string row = html.substr(at, end - at);
        at = end;
        if (row.find("<td>") == std::string::npos) continue;
        std::vector<std::string> cells;
        for (size_t cell = row.find("<td>"); cell != std::string::npos;
             cell = row.find("<td>", cell + 1)) {
            const size_t close = row.find("</td>", cell);
            std::string text = row.substr(cell + 4, close - cell - 4);
            for (auto [escaped, plain] :
                 std::vector<std::pair<std::string, std::string>>{{"&lt;", "<"},
                                                                  {"&gt;", ">"},
                                                                  {"&quot;", "\""},
                                                                  {"&#39;", "'"},
                                                                  {"&amp;", "&"}}) {
                for (size_t hit = text.find(escaped); hit != std::string::npos;
                     hit = text.find(escaped, hit + plain.size())) {
                    text.replace(hit, escaped.size(), plain);
                }
            }
            cells.push_back(text);
        }
        rows.push_back(cells);
    }
    return rows;
}

// Contents of every file of a folder except the reports.
// The bytes of every file copied into folder or a folder in it: reports and the manifest
// the export writes beside its files left out.
std::multiset<std::string> Copies(const std::string& folder) {
    std::multiset<std::string> copies;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && entry.path().extension() != ".html" &&
            name.rfind("manifest.", 0) != 0) {
            copies.insert(fixture::ReadFile(entry.path().string()));
        }
    }
    return copies;
}

// Keeps a copy of a written file beside the screenshots, when there is a folder for them,
// so a report can be looked at in a browser.
void KeepForLooking(const std::string& path, const std::string& name) {
    const char* folder = std::getenv("KELVANE_SCREENSHOT_DIR");
    if (folder != nullptr) {
        fixture::WriteFile(std::string(folder) + "/kelvane-" + name, fixture::ReadFile(path));
    }
}

std::string Utf8(const wxString& text) {
    return std::string(text.utf8_str());
}

// Records the content-load events as the browser receives them: the kind, whether Back
// was enabled and what the previous kind's node said at that moment.
class LoadRecorder : public wxEventFilter {
  public:
    explicit LoadRecorder(DhRecoveryKindWindow* browser) : browser_(browser) {
        wxEvtHandler::AddFilter(this);
    }
    ~LoadRecorder() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_THREAD && event.GetId() >= 0 &&
            event.GetId() < TreeCtrlIcon_Count) {
            kinds.push_back(event.GetId());
            backEnabled.push_back(browser_->GetBackButton()->IsEnabled());
            texts.push_back(NodeTexts());
        }
        return Event_Skip;
    }

    std::vector<wxString> NodeTexts() const {
        std::vector<wxString> all;
        for (int kind = 0; kind < TreeCtrlIcon_Count; ++kind) {
            all.push_back(browser_->GetTree()->GetItemText(browser_->GetKindNode(kind)));
        }
        return all;
    }

    std::vector<int> kinds;
    std::vector<bool> backEnabled;
    std::vector<std::vector<wxString>> texts;

  private:
    DhRecoveryKindWindow* browser_;
};

wxString NodeText(int kind, size_t count) {
    return wxString::Format("%s (%d)", kLabels[kind], static_cast<int>(count));
}

// The node of a kind once its live and deleted items have arrived.
wxString LoadedNodeText(const Content& content, int kind) {
    const size_t deleted = content.at(kDeletedListEventId + kind).size();
    return NodeText(kind, content.at(kind).size()) +
           (deleted > 0 ? wxString::Format(L" \u00B7 %d deleted", static_cast<int>(deleted))
                        : wxString());
}

// A kind whose list has not arrived yet.
wxString Uncounted(int kind) {
    return wxString(kLabels[kind]) + wxString::FromUTF8(" (\u2026)");
}

class EndToEnd : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        home_ = new fixture::TempDir;
        const std::string generator = std::string(KELVANE_STAGE_DIR) + "/kelvane-demo-backup";
        generated_ =
            std::system(
                (Quoted(generator) + " " + Quoted(home_->path()) + " > /dev/null 2>&1").c_str()) ==
            0;
        fixture::BackupBuilder locked(
            home_->Path("Library/Application Support/MobileSync/Backup/locked-ipad"),
            fixture::ManifestKind::Db);
        locked.SetInfoPlist(PlistDict()
                                .SetString("Device Name", "Locked iPad")
                                .SetString("Product Type", "iPad7,5"));
        locked.SetManifestPlist(PlistDict().SetBool("IsEncrypted", true));
        generated_ = generated_ && locked.Write();
    }
    static void TearDownTestSuite() {
        delete home_;
        home_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(generated_) << "the demo backups could not be written";
        scopedHome_.reset(new fixture::ScopedHome(home_->path()));
        expected_ = ReadThroughTheLibrary();
        ASSERT_EQ(expected_.size(), 3u);
        frame_ = guitest::RestartMainWindow();
        list_ = frame_->GetListWindow();
        browser_ = frame_->GetKindWindow();
        ASSERT_TRUE(
            guitest::WaitFor("the backup list to be read", [&] { return list_->IsDevicesRead(); }));
        guitest::Settle();
    }

    void TearDown() override {
        // No worker may outlive the window it reports to.
        EXPECT_TRUE(guitest::WaitFor(
            "the scan's workers to finish", [&] { return browser_->GetPending() == 0; }, 30000));
        scopedHome_.reset();
        const std::vector<Device*> devices = list_->GetDevices();
        guitest::RestartMainWindow();
        guitest::FreeDevices(devices);
    }

    int RowOf(const std::string& backupPath) const {
        const std::vector<Device*>& devices = list_->GetDevices();
        for (size_t row = 0; row < devices.size(); ++row) {
            if (devices[row]->backup->backupPath == backupPath) return static_cast<int>(row);
        }
        return -1;
    }

    void StartScan(int row) {
        list_->GetGrid()->SelectRow(row);
        wxCommandEvent scan(wxEVT_BUTTON, DhRecoveryListWindow::kScanId);
        list_->GetScanButton()->GetEventHandler()->ProcessEvent(scan);
    }

    // Selects the node of kind; a tree without selection first gets one, since the
    // browser ignores a selection that has no previous one.
    void ShowKind(int kind) {
        DhTreeCtrl* tree = browser_->GetTree();
        if (!tree->GetSelection().IsOk()) {
            tree->SelectItem(browser_->GetKindNode(kind == 0 ? 1 : 0));
        }
        tree->SelectItem(browser_->GetKindNode(kind));
        guitest::Settle();
    }

    // A real click on a cell that is on screen.
    void ClickCell(wxGrid* grid, int row, int col) {
        grid->MakeCellVisible(row, col);
        guitest::Settle();
        wxRect rect = grid->CellToRect(row, col);
        grid->CalcScrolledPosition(rect.x, rect.y, &rect.x, &rect.y);
        guitest::Click(grid->GetGridWindow()->ClientToScreen(rect.GetPosition() + wxPoint(8, 8)));
    }

    void Screenshot(const std::string& name) {
        frame_->Raise();
        guitest::Settle();
        guitest::SaveScreenshot(guitest::GrabClient(frame_), name);
    }

    // Recover into a fresh folder; waits for the export to finish.
    void Recover(const std::string& folder) {
        wxCommandEvent recover(wxEVT_BUTTON, DhRecoveryKindWindow::kRecoverId);
        wxTEST_DIALOG(browser_->GetRecoverButton()->GetEventHandler()->ProcessEvent(recover),
                      ExpectFolder(folder));
        // The export's end is told in a message that names the folder.
        guitest::ShownMessage result;
        wxTEST_DIALOG(
            {
                ASSERT_TRUE(guitest::WaitFor(
                    "the export to finish", [&] { return browser_->GetPending() == 0; }, 30000));
                guitest::Settle();
            },
            guitest::ExpectMessage(&result, wxID_NO));
        // One kind's message, or a line per kind once several hold checked items.
        EXPECT_TRUE(result.message.StartsWith("Items recovered: ") ||
                    result.message.StartsWith("Files recovered: ") ||
                    result.message.Contains(" in the report ") ||
                    result.message.Contains(" files copied"))
            << result.message.utf8_string();
        EXPECT_TRUE(result.message.EndsWith("Folder: " + wxString::FromUTF8(folder)))
            << result.message.utf8_string();
    }

    void ScanLoadsEveryKindInOrder(const Content& content, int row);
    void ChecksAndRecoversTextKind(const TextKind& text, const std::vector<Item>& items,
                                   std::map<int, std::set<int>>* checked);
    void ChecksAndRecoversPictures(int kind, const std::vector<Item>& items,
                                   std::map<int, std::set<int>>* checked);
    void BackAndScanAgainKeepsEverything(const Content& content, int row,
                                         const std::map<int, std::set<int>>& checked);

    static fixture::TempDir* home_;
    static bool generated_;
    std::unique_ptr<fixture::ScopedHome> scopedHome_;
    std::map<std::string, Content> expected_;
    MainFrameIDeviceBackup* frame_ = nullptr;
    DhRecoveryListWindow* list_ = nullptr;
    DhRecoveryKindWindow* browser_ = nullptr;
};

fixture::TempDir* EndToEnd::home_ = nullptr;
bool EndToEnd::generated_ = false;

void EndToEnd::ScanLoadsEveryKindInOrder(const Content& content, int row) {
    LoadRecorder recorder(browser_);
    StartScan(row);
    EXPECT_FALSE(list_->IsShown());
    EXPECT_TRUE(browser_->IsShown());
    EXPECT_FALSE(browser_->GetBackButton()->IsEnabled());
    for (int kind = 0; kind < TreeCtrlIcon_Count; ++kind) {
        EXPECT_EQ(recorder.NodeTexts()[kind], Uncounted(kind));
    }
    ASSERT_TRUE(guitest::WaitFor(
        "every kind to arrive",
        [&] { return recorder.kinds.size() == static_cast<size_t>(KindTable::kCount); }, 60000));
    guitest::Settle();

    EXPECT_EQ(recorder.kinds, std::vector<int>(std::begin(kLoadOrder), std::end(kLoadOrder)));
    for (size_t i = 0; i < recorder.kinds.size(); ++i) {
        // When kind i arrives, Back is still disabled, the kinds before it show their
        // counts and the kinds after it are not counted yet.
        EXPECT_FALSE(recorder.backEnabled[i]) << "event " << i;
        for (size_t j = 0; j < recorder.kinds.size(); ++j) {
            const int kind = kLoadOrder[j];
            EXPECT_EQ(recorder.texts[i][kind],
                      j < i ? NodeText(kind, content.at(kind).size()) : Uncounted(kind))
                << "event " << i;
        }
    }
    // The deleted items come after the live counts.
    ASSERT_TRUE(guitest::WaitFor(
        "the deleted items to arrive", [this] { return browser_->GetPending() == 0; }, 60000));
    guitest::Settle();
    for (int kind = 0; kind < TreeCtrlIcon_Count; ++kind) {
        EXPECT_EQ(recorder.NodeTexts()[kind], LoadedNodeText(content, kind));
    }
    EXPECT_TRUE(browser_->GetBackButton()->IsEnabled());
    EXPECT_EQ(browser_->GetGauge()->GetValue(), 100);
    EXPECT_EQ(browser_->GetPending(), 0);
}

void EndToEnd::ChecksAndRecoversTextKind(const TextKind& text, const std::vector<Item>& items,
                                         std::map<int, std::set<int>>* checked) {
    SCOPED_TRACE(kLabels[text.kind]);
    ShowKind(text.kind);
    wxGrid* grid = browser_->GetCurrentGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->IsShown());
    EXPECT_EQ(browser_->GetMessageView()->IsShown(), text.kind == CT_SMS);
    ASSERT_TRUE(guitest::WaitFor("every row to reach the grid",
                                 [&] { return grid->GetNumberRows() == int(items.size()); }));
    for (size_t row = 0; row < items.size(); ++row) {
        const std::string value = items[row].count(text.key) ? items[row].at(text.key) : "";
        EXPECT_EQ(Utf8(grid->GetCellValue(row, text.gridColumn)), value.empty() ? " " : value)
            << "row " << row;
        const DhPhotoCheckCellRender* check = DhRecoveryKindWindow::CheckCell(grid, row, 0);
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->text, wxString::Format("%d", static_cast<int>(row + 1)));
    }

    // The second row by a click on its check box, the last one as Check All would.
    std::set<int>& marks = (*checked)[text.kind];
    if (items.size() >= 2) {
        ClickCell(grid, 1, 0);
        marks.insert(1);
    }
    DhRecoveryKindWindow::CheckCell(grid, items.size() - 1, 0)->checked = 1;
    marks.insert(static_cast<int>(items.size()) - 1);
    for (size_t row = 0; row < items.size(); ++row) {
        EXPECT_EQ(DhRecoveryKindWindow::CheckCell(grid, row, 0)->checked != 0,
                  marks.count(static_cast<int>(row)) != 0)
            << "row " << row;
    }

    fixture::TempDir out;
    Recover(out.path());
    if (text.report == nullptr) {
        std::multiset<std::string> sources;
        for (int index : marks) sources.insert(fixture::ReadFile(items[index].at("path")));
        EXPECT_TRUE(Copies(out.path()) == sources);
        return;
    }
    KeepForLooking(out.Path(text.report), text.report);
    std::vector<std::string> shown;
    for (const std::vector<std::string>& cells :
         ReportRows(fixture::ReadFile(out.Path(text.report)))) {
        // Rows that continue a record (a person's values, a conversation's messages)
        // leave the first cell empty.
        if (!cells.empty() && !cells[0].empty()) shown.push_back(cells.at(text.reportColumn));
    }
    std::vector<std::string> wanted;
    for (int index : marks) {
        wanted.push_back(items[index].count(text.key) ? items[index].at(text.key) : "");
    }
    EXPECT_EQ(shown, wanted);
}

void EndToEnd::ChecksAndRecoversPictures(int kind, const std::vector<Item>& items,
                                         std::map<int, std::set<int>>* checked) {
    SCOPED_TRACE(kLabels[kind]);
    ShowKind(kind);
    wxGrid* grid = browser_->GetCurrentGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(browser_->GetMessageView()->IsShown());
    ASSERT_TRUE(guitest::WaitFor(
        "the scan's workers to finish", [&] { return browser_->GetPending() == 0; }, 30000));
    guitest::Settle();
    const int cols = grid->GetNumberCols();
    const int rows = static_cast<int>((items.size() + cols - 1) / cols);
    ASSERT_EQ(grid->GetNumberRows(), rows);
    for (int cell = 0; cell < rows * cols; ++cell) {
        const DhPhotoCheckCellRender* check =
            DhRecoveryKindWindow::CheckCell(grid, cell / cols, cell % cols);
        if (cell < static_cast<int>(items.size())) {
            ASSERT_NE(check, nullptr) << "cell " << cell;
            EXPECT_EQ(Utf8(check->text), items[cell].at("file_name"));
            ASSERT_NE(check->bitmap, nullptr);
            EXPECT_TRUE(check->bitmap->IsOk());
        } else {
            EXPECT_EQ(grid->GetCellValue(cell / cols, cell % cols), "");
        }
    }

    std::set<int>& marks = (*checked)[kind];
    if (items.size() >= 2) {
        ClickCell(grid, 0, 1);
        marks.insert(1);
    }
    // The first picture of the second row.
    if (items.size() > static_cast<size_t>(cols)) {
        ClickCell(grid, 1, 0);
        marks.insert(cols);
    }
    if (marks.empty()) {
        DhRecoveryKindWindow::CheckCell(grid, 0, 0)->checked = 1;
        marks.insert(0);
    }
    // Photos go into a folder of their own when the user asks for one.
    wxCheckBox* perKind = browser_->GetFolderPerKind();
    EXPECT_TRUE(perKind->IsShown());
    EXPECT_EQ(perKind->GetLabel(), "A folder per kind");
    EXPECT_GT(perKind->GetPosition().x, browser_->GetHeicJpeg()->GetRect().GetRight());
    perKind->SetValue(kind == TreeCtrlIcon_Photo);
    fixture::TempDir out;
    Recover(out.path());
    std::multiset<std::string> sources;
    for (int index : marks) sources.insert(fixture::ReadFile(items[index].at("path")));
    // Recover also takes the pictures still checked in the kinds shown before.
    const std::string copied = kind == TreeCtrlIcon_Photo ? out.Path("Photos") : out.path();
    const std::multiset<std::string> copies = Copies(copied);
    EXPECT_GE(copies.size(), marks.size());
    for (const std::string& source : sources) {
        EXPECT_GE(copies.count(source), sources.count(source));
    }
    perKind->SetValue(false);
}

void EndToEnd::BackAndScanAgainKeepsEverything(const Content& content, int row,
                                               const std::map<int, std::set<int>>& checked) {
    wxCommandEvent back(wxEVT_BUTTON, DhRecoveryKindWindow::kBackId);
    browser_->GetBackButton()->GetEventHandler()->ProcessEvent(back);
    guitest::Settle();
    EXPECT_TRUE(list_->IsShown());
    EXPECT_FALSE(browser_->IsShown());

    LoadRecorder recorder(browser_);
    StartScan(row);
    // The counts are there at once and nothing is loaded again.
    for (int kind = 0; kind < TreeCtrlIcon_Count; ++kind) {
        EXPECT_EQ(recorder.NodeTexts()[kind], LoadedNodeText(content, kind));
    }
    EXPECT_EQ(browser_->GetPending(), 0);
    EXPECT_TRUE(browser_->GetBackButton()->IsEnabled());
    guitest::Settle();
    EXPECT_TRUE(recorder.kinds.empty());

    for (const auto& [kind, marks] : checked) {
        SCOPED_TRACE(kLabels[kind]);
        ShowKind(kind);
        wxGrid* grid = browser_->GetCurrentGrid();
        ASSERT_NE(grid, nullptr);
        const bool pictures = DhRecoveryKindWindow::IsPictureKind(kind);
        for (size_t index = 0; index < content.at(kind).size(); ++index) {
            const size_t cols = pictures ? static_cast<size_t>(grid->GetNumberCols()) : 1;
            const int r = static_cast<int>(index / cols);
            const int c = static_cast<int>(index % cols);
            EXPECT_EQ(DhRecoveryKindWindow::CheckCell(grid, r, c)->checked != 0,
                      marks.count(static_cast<int>(index)) != 0)
                << "item " << index;
        }
    }
    EXPECT_EQ(browser_->GetPending(), 0);
}

TEST_F(EndToEnd, ListsTheBackupsAndAsksForThePasswordOfTheProtectedOne) {
    XyGrid* grid = list_->GetGrid();
    ASSERT_EQ(grid->GetNumberRows(), 4);
    const int locked =
        RowOf(home_->Path("Library/Application Support/MobileSync/Backup/"
                          "locked-ipad/"));
    ASSERT_GE(locked, 0);
    for (int row = 0; row < 4; ++row) {
        wxGridCellRenderer* renderer = grid->GetCellRenderer(row, 0);
        auto* mark = dynamic_cast<DhPdfItemGridCellRenderer*>(renderer);
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->GetItemType(), row == locked ? DhPdfItemGridCellRenderer::kDelete
                                                     : DhPdfItemGridCellRenderer::kLock);
        renderer->DecRef();
        for (int col = 1; col < 5; ++col) EXPECT_FALSE(grid->GetCellValue(row, col).empty());
    }
    // Its Info.plist names no model: the identifier says which.
    EXPECT_EQ(grid->GetCellValue(locked, 1), "iPad (iPad7,5)");
    EXPECT_EQ(grid->GetCellValue(locked, 2), "----------");
    EXPECT_EQ(grid->GetCellValue(locked, 3), "----------");
    EXPECT_EQ(grid->GetCellValue(locked, 4), "----------");
    Screenshot("backup-list");

    wxTEST_DIALOG(StartScan(locked), wxExpectDismissableModal<DhPasswordDialog>(wxID_CANCEL));
    EXPECT_TRUE(list_->IsShown());
    EXPECT_FALSE(browser_->IsShown());
    EXPECT_EQ(browser_->GetDevice(), nullptr);
}

// A window larger than the skin, as maximised on a large screen: the browser's grid takes
// the room, the buttons keep their corner, every date of the notes and the calendar is
// whole, and the size is there again at the next start. Pictures in three languages.
TEST_F(EndToEnd, ALargeWindowShowsWholeDatesAndKeepsItsSize) {
    const wxSize large(1500, 900);
    frame_->Maximize();
    frame_->SetClientSize(large);
    frame_->Move(0, 0);
    guitest::Settle();
    ASSERT_EQ(frame_->GetClientSize(), large);
    EXPECT_EQ(list_->GetSize(), wxSize(large.x, large.y - 80));
    EXPECT_EQ(list_->GetScanButton()->GetRect().GetRight(), large.x - 1 - 10);
    const auto& [path, content] = *expected_.begin();
    StartScan(RowOf(path));
    ASSERT_TRUE(guitest::WaitFor(
        "the eleven kinds", [&] { return browser_->GetPending() == 0; }, 30000));
    EXPECT_EQ(browser_->GetRecoverButton()->GetRect().GetRight(), large.x - 1 - 10);
    for (int code : {58, 89, 112}) {
        wxCommandEvent language(wxEVT_MENU, code);
        frame_->ProcessWindowEvent(language);
        for (int kind : {TreeCtrlIcon_Note, TreeCtrlIcon_Calendar}) {
            ShowKind(kind);
            wxGrid* grid = browser_->GetCurrentGrid();
            ASSERT_NE(grid, nullptr);
            // The skin's grid is 820 wide, the notes grid 456 beside its note pane.
            EXPECT_GE(grid->GetSize().x, (kind == TreeCtrlIcon_Note ? 456 : 820) + 400) << kind;
            wxClientDC dc(grid->GetGridWindow());
            dc.SetFont(grid->GetDefaultCellFont());
            for (int col = 1; col < grid->GetNumberCols(); ++col) {
                const wxString title = grid->GetColLabelValue(col);
                for (int row = 0; row < grid->GetNumberRows(); ++row) {
                    const wxString text = grid->GetCellValue(row, col);
                    // Dates read "2024-11-19 09:30:00".
                    if (text.length() < 16 || text[4] != '-' || text[10] != ' ') continue;
                    EXPECT_LE(dc.GetTextExtent(text).x, grid->GetColSize(col))
                        << Utf8(title) << ": " << Utf8(text);
                }
            }
            Screenshot("large-" + std::to_string(kind) + "-" + std::to_string(code));
        }
        ShowKind(TreeCtrlIcon_CameraRoll);
        ASSERT_TRUE(guitest::WaitFor(
            "the thumbnails", [&] { return browser_->GetPending() == 0; }, 30000));
        wxGrid* pictures = browser_->GetCurrentGrid();
        ASSERT_NE(pictures, nullptr);
        // More pictures a row than the skin's grid holds, and none cut at the right.
        EXPECT_EQ(pictures->GetNumberCols(), KindPictureGrids::ColumnsFor(pictures->GetSize().x));
        EXPECT_GT(pictures->GetNumberCols(), KindPictureGrids::ColumnsFor(820));
        Screenshot("large-pictures-" + std::to_string(code));
        // A double-click opens the first picture large; the right arrow goes to the next.
        size_t stepped = 0;
        const auto look = [&](PicturePreview* preview) {
            preview->Show();
            guitest::Settle();
            EXPECT_EQ(preview->GetIndex(), 0u);
            EXPECT_TRUE(preview->GetPicture().IsOk());
            preview->GetCanvas()->SetFocus();
            wxUIActionSimulator keys;
            keys.Char(WXK_RIGHT);
            EXPECT_TRUE(
                guitest::WaitFor("the next picture", [&] { return preview->GetIndex() == 1; }));
            stepped = preview->GetIndex();
            guitest::Settle();
            guitest::SaveScreenshot(guitest::GrabClient(preview),
                                    "large-preview-" + std::to_string(code));
            keys.Char(WXK_ESCAPE);
            EXPECT_TRUE(
                guitest::WaitFor("Escape to close it", [&] { return !preview->IsShown(); }));
        };
        wxTEST_DIALOG(
            {
                const wxRect first = pictures->CellToRect(0, 0);
                guitest::MoveMouseTo(pictures->GetGridWindow(),
                                     first.GetPosition() + wxPoint(50, 50));
                wxUIActionSimulator mouse;
                mouse.MouseDblClick();
                ASSERT_TRUE(guitest::WaitFor("the preview", [&] { return stepped == 1; }));
            },
            guitest::LookAtDialog<PicturePreview>(look, wxID_CANCEL));
    }
    wxCommandEvent english(wxEVT_MENU, 58);
    frame_->ProcessWindowEvent(english);
    ASSERT_TRUE(
        guitest::WaitFor("the browser's workers", [&] { return browser_->GetPending() == 0; }));
    // Home goes back to the start page, the backup list.
    guitest::Click(frame_->GetToolbar()->GetHomeButton()->GetScreenRect().GetPosition() +
                   wxPoint(10, 10));
    EXPECT_TRUE(list_->IsShown());
    EXPECT_FALSE(browser_->IsShown());
    // The next start opens at the size this window had.
    frame_ = guitest::RestartMainWindow();
    list_ = frame_->GetListWindow();
    browser_ = frame_->GetKindWindow();
    EXPECT_EQ(frame_->GetClientSize(), large);
    frame_->SetClientSize(wxSize(1100, 660));
    guitest::Settle();
}

TEST_F(EndToEnd, ScansRecoversAndScansAgainBothManifestKinds) {
    std::set<int> manifestKinds;
    int scanned = 0;
    for (const auto& [path, content] : expected_) {
        const int row = RowOf(path);
        ASSERT_GE(row, 0);
        const Device* device = list_->GetDevices()[row];
        SCOPED_TRACE(Utf8(device->deviceName));
        manifestKinds.insert(device->backup->manifestKind);
        const bool first = scanned++ == 0;

        ScanLoadsEveryKindInOrder(content, row);
        std::map<int, std::set<int>> checked;
        for (const TextKind& text : kTextKinds) {
            ChecksAndRecoversTextKind(text, content.at(text.kind), &checked);
            if (first && text.kind == CT_CONTACT) Screenshot("contacts");
        }
        for (int kind : kPictureKinds) {
            ChecksAndRecoversPictures(kind, content.at(kind), &checked);
            if (first && kind == CT_CAMERA_ROLL) Screenshot("camera-roll");
        }
        if (first) {
            // The conversation with the long message, both sides.
            ShowKind(CT_SMS);
            const std::vector<Item>& chats = content.at(CT_SMS);
            for (size_t row = 0; row < chats.size(); ++row) {
                if (chats[row].at("phone").find("4155550142") != std::string::npos) {
                    ClickCell(browser_->GetCurrentGrid(), row, 1);
                }
            }
            EXPECT_GT(browser_->GetMessageView()->GetShows().size(), 2u);
            Screenshot("conversation");
        }
        BackAndScanAgainKeepsEverything(content, row, checked);
        wxCommandEvent back(wxEVT_BUTTON, DhRecoveryKindWindow::kBackId);
        browser_->GetBackButton()->GetEventHandler()->ProcessEvent(back);
        guitest::Settle();
    }
    EXPECT_EQ(manifestKinds, (std::set<int>{0, 1}));
}

}  // namespace
