/*
 * Backup list screen. The library is asked for the backups only once, on the first idle
 * event, so the window is on screen before the backup root is walked; backups made later
 * appear after a restart. A value a backup lacks is shown as "Unknown" (name) or a dashed
 * placeholder, never as an empty cell. A password-protected backup is unlocked through the
 * password dialog before its first scan; once unlocked it stays so for the run.
 */
#include "window/content/dh_recovery_list_window.h"

#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "bridge/device.h"
#include "bridge/domain_quarn.h"
#include "common/device_model.h"
#include "common/domain_face.h"
#include "common/image_util.h"
#include "common/platform.h"
#include "common/product_info.h"
#include "common/remembered_folders.h"
#include "common/string_util.h"
#include "window/base/close_box_under_dialog.h"
#include "window/base/dh_pdf_item_grid_cell_renderer.h"
#include "window/base/dh_word_button.h"
#include "window/base/xy_grid.h"
#include "window/content/dh_password_dialog.h"

namespace {

const int kColumnWidths[DhRecoveryListWindow::kColumnCount] = {160, 100, 100, 130, 100};
const char* const kColumnLabels[DhRecoveryListWindow::kColumnCount] = {
    wxTRANSLATE("Device Name"), wxTRANSLATE("Model"), wxTRANSLATE("Version"),
    wxTRANSLATE("Backup Date"), wxTRANSLATE("Serial Number")};
const int kColumnLabelHeight = 12;
const int kRowHeight = 36;
const int kButtonMargin = 10;

// Made once per run, in the language of that moment: cells already filled keep it.
const wxString& Placeholder() {
    static const wxString placeholder = wxGetTranslation("----------");
    return placeholder;
}

const wxString& OrPlaceholder(const wxString& value) {
    return value.empty() ? Placeholder() : value;
}

// The backup folder's real path, so that one backup reached through two folders (a link,
// a remembered folder that is also the default root) is listed once.
std::string BackupKey(const Device* device) {
    const char* path = device->backup != nullptr ? device->backup->backupPath : nullptr;
    if (path == nullptr) return std::string();
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path, nullptr), &std::free);
    return real ? std::string(real.get()) : std::string(path);
}

RememberedFolders Remembered() {
    return RememberedFolders(RememberedFolders::FileIn(GetProductWorkingDir()));
}

wxFont ArialFont(int pointSize) {
    return wxFont(pointSize, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                  "Arial");
}

}  // namespace

wxBEGIN_EVENT_TABLE(DhRecoveryListWindow, wxControl)
    EVT_PAINT(DhRecoveryListWindow::OnPaint)
    EVT_BUTTON(DhRecoveryListWindow::kScanId, DhRecoveryListWindow::OnScan)
wxEND_EVENT_TABLE()

DhRecoveryListWindow::DhRecoveryListWindow()
    : devicesRead_(false),
      grid_(nullptr),
      scanButton_(nullptr),
      emptyNote_(nullptr),
      background_(nullptr) {}

bool DhRecoveryListWindow::Create(wxBitmap* background, wxWindow* parent, int id,
                                  const wxPoint& pos, const wxSize& size, long,
                                  const wxValidator& validator) {
    background_ = background;
    laidOut_ = size;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, id, pos, size, wxBORDER_NONE, validator, wxControlNameStr)) {
        return false;
    }
    description1_ = *DomainFace::GetEntry("/face/listwindow/description1");
    description1Font_ = *DomainFace::GetEntry("/face/listwindow/description1/font");
    description2_ = *DomainFace::GetEntry("/face/listwindow/description2");
    description2Font_ = *DomainFace::GetEntry("/face/listwindow/description2/font");

    const wxRect place = *DomainFace::GetEntry("/face/listwindow/grid");
    grid_ = new XyGrid(this, wxID_ANY, place.GetPosition(), place.GetSize(), wxWANTS_CHARS,
                       wxGridNameStr);
    InitGrid();
    grid_->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, [this](wxGridEvent& event) {
        grid_->SelectRow(event.GetRow());
        wxCommandEvent scan(wxEVT_BUTTON, kScanId);
        OnScan(scan);
    });
    grid_->AppendCols(kColumnCount);
    for (int col = 0; col < kColumnCount; ++col) {
        grid_->SetColLabelValue(col, wxString());
        grid_->SetColSize(col, kColumnWidths[col]);
    }
    grid_->SetColLabelAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);

    CreateScanButton();
    devicesRead_ = false;
    // Over the grid's body, below its header, on the grid's own white.
    emptyNote_ = new wxStaticText(grid_->GetGridWindow(), wxID_ANY, wxString(), wxPoint(12, 12));
    emptyNote_->SetForegroundColour(*wxBLACK);
    emptyNote_->Hide();
    Bind(wxEVT_IDLE, &DhRecoveryListWindow::OnIdle, this);
    SetupString();
    return true;
}

wxString DhRecoveryListWindow::OpenFolderHint() {
    // UTF-8 text (the arrow and the ellipsis): a plain literal would be read in the C locale.
    return wxGetTranslation(StringUtil::FromUtf8(
        wxTRANSLATE("A backup made elsewhere (for example with idevicebackup2) is opened "
                    "with File → Open Backup Folder…")));
}

void DhRecoveryListWindow::SetEmptyNoteText() {
    const wxString root = Platform::BackupRoot();
    emptyNote_->SetLabel(
        wxString::Format(_("No backup was found in %s."), root.empty() ? wxString("~") : root) +
        "\n\n" + OpenFolderHint());
    const int width = grid_->GetGridWindow()->GetClientSize().GetWidth() - 24;
    emptyNote_->Wrap(std::max(width, 100));
}

void DhRecoveryListWindow::InitGrid() {
    grid_->CreateGrid(0, 0);
    grid_->SetColLabelSize(kColumnLabelHeight);
    grid_->SetRowLabelSize(0);
    grid_->SetDefaultRowSize(kRowHeight);
    grid_->SetScrollLineX(1);
    const wxFont font = ArialFont(DomainFace::GetFontSize("/face/listwindow/grid-label"));
    grid_->SetLabelFont(font);
    // The cells take the labels' font too: in the platform's larger default font a
    // backup date or a serial number would not fit its column.
    grid_->SetDefaultCellFont(font);
    grid_->SetSelectionMode(wxGrid::wxGridSelectRows);
    grid_->HideCellEditControl();
    grid_->SetCellHighlightPenWidth(0);
    // Every cell is read-only, and read-only cells have a pen of their own.
    grid_->SetCellHighlightROPenWidth(0);
    grid_->EnableDragGridSize(false);
    grid_->EnableDragColSize(false);
    grid_->EnableDragRowSize(false);
    grid_->SetUseNativeColLabels(true);
}

void DhRecoveryListWindow::CreateScanButton() {
    scanButton_ = new DhWordButton;
    scanButton_->Create(this, kScanId,
                        DomainFace::GetEntry("/face/listwindow/scan-button")->GetPosition());
    scanButton_->Bind(wxEVT_SIZE, &DhRecoveryListWindow::DoControlStartScanLayout, this);
    wxBitmap normal = ImageUtil::GetBitmapResource("image/base/big-normal.png", wxBITMAP_TYPE_PNG);
    wxBitmap hover = ImageUtil::GetBitmapResource("image/base/big-current.png", wxBITMAP_TYPE_PNG);
    wxBitmap pressed =
        ImageUtil::GetBitmapResource("image/base/big-pressed.png", wxBITMAP_TYPE_PNG);
    const wxRect crop = *DomainFace::GetEntry("/face/base-button/big-button-crop");
    scanButton_->SetStatusBitmap(normal, crop.x, crop.width, hover, pressed);
    scanButton_->SetBackgroundMode(*background_, BG_MODE_CROP);
    scanButton_->SetForegroundColour(
        DomainFace::GetColour("/face/base-button/big-button-crop/colour"));
    scanButton_->SetTextY(DomainFace::GetEntry("/face/base-button/big-button-crop/offsety")->y);
}

void DhRecoveryListWindow::SetupString() {
    SetEmptyNoteText();
    for (int col = 0; col < kColumnCount; ++col) {
        grid_->SetColLabelValue(col, wxGetTranslation(kColumnLabels[col]));
    }
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    font.SetPointSize(DomainFace::GetFontSize("/face/base-button/big-button-crop/font"));
    scanButton_->SetText(_("Start Scan"), font);
}

void DhRecoveryListWindow::Relayout() {
    const wxSize grow = GetSize() - laidOut_;
    laidOut_ = GetSize();
    grid_->SetSize(grid_->GetSize() + grow);
    // The last column takes the grid's new room.
    const int last = kColumnCount - 1;
    grid_->SetColSize(last, std::max(kColumnWidths[last], grid_->GetColSize(last) + grow.x));
    scanButton_->SetBackgroundMode(*background_, BG_MODE_CROP);
    scanButton_->Move(scanButton_->GetPosition() + wxPoint(grow.x, grow.y));
    SetEmptyNoteText();
    Refresh(false);
}

void DhRecoveryListWindow::ChangeLanguage() {
    SetupString();
    Refresh();
    Update();
}

void DhRecoveryListWindow::AcceptMessage(CjxSubject*, void*) {
    Show(true);
    // An unfocused grid draws its selected row in the toolkit's light grey behind the
    // selection's white text; the list takes the focus back with the screen.
    grid_->SetFocus();
}

void DhRecoveryListWindow::OnIdle(wxIdleEvent& event) {
    event.Skip();
    if (devicesRead_) {
        return;
    }
    ReadDevices();
}

void DhRecoveryListWindow::ReadDevices() {
    devicesRead_ = true;
    Unbind(wxEVT_IDLE, &DhRecoveryListWindow::OnIdle, this);
    AddDevices(DomainQuarn::GetBackupDevices());
    if (!kAppSupportDir.empty()) {
        for (const wxString& folder : Remembered().Folders()) {
            AddDevices(DomainQuarn::GetBackupDevicesAt(folder));
        }
    }
    emptyNote_->Show(devices_.empty());
}

int DhRecoveryListWindow::AddDevices(const std::vector<Device*>& found) {
    int firstRow = -1;
    for (Device* device : found) {
        const std::string key = BackupKey(device);
        int row = -1;
        for (size_t i = 0; i < devices_.size() && row < 0; ++i) {
            if (BackupKey(devices_[i]) == key) row = static_cast<int>(i);
        }
        if (row >= 0) {
            // The library's record stays with its list, which the program keeps.
            delete device;
        } else {
            row = static_cast<int>(devices_.size());
            devices_.push_back(device);
            const wxString name = device->deviceName.empty() ? _("Unknown") : device->deviceName;
            // A backup whose Info.plist names no model is named by its identifier's model.
            const wxString model = !device->productName.empty() ? device->productName
                                   : !device->productType.empty()
                                       ? DeviceModel::NameOf(device->productType)
                                       : Placeholder();
            Append(name, OrPlaceholder(device->lastBackupDate), OrPlaceholder(device->serialNumber),
                   device->isEncrypted, model, OrPlaceholder(device->productVersion));
        }
        if (firstRow < 0) firstRow = row;
    }
    return firstRow;
}

bool DhRecoveryListWindow::OpenFolder(const wxString& folder) {
    if (!devicesRead_) {
        ReadDevices();
    }
    const int row = AddDevices(DomainQuarn::GetBackupDevicesAt(folder));
    // The note over an empty list goes with its first row; the grid window paints itself
    // again where the note stood.
    if (emptyNote_->IsShown() && !devices_.empty()) {
        emptyNote_->Hide();
        grid_->GetGridWindow()->Refresh();
    }
    if (row < 0) {
        wxMessageBox(wxString::Format(_("There is no iOS device backup in the folder %s."), folder),
                     GetWholeProductAlias(), wxOK | wxICON_INFORMATION | wxCENTRE, nullptr);
        return false;
    }
    if (!kAppSupportDir.empty()) {
        Remembered().Remember(folder);
    }
    grid_->SelectRow(row);
    grid_->MakeCellVisible(row, 0);
    return true;
}

void DhRecoveryListWindow::Append(const wxString& name, const wxString& backupDate,
                                  const wxString& serial, int encrypted, const wxString& model,
                                  const wxString& version) {
    grid_->AppendRows(1);
    const int row = grid_->GetNumberRows() - 1;
    for (int col = 0; col < kColumnCount; ++col) {
        grid_->SetCellAlignment(row, col, wxALIGN_LEFT, wxALIGN_CENTRE);
        grid_->SetReadOnly(row, col);
    }
    DhPdfItemGridCellRenderer* renderer = new DhPdfItemGridCellRenderer;
    renderer->SetItemType(encrypted != 0 ? DhPdfItemGridCellRenderer::kDelete
                                         : DhPdfItemGridCellRenderer::kLock);
    renderer->SetItemText(name);
    grid_->SetCellRenderer(row, 0, renderer);
    grid_->SetCellValue(row, 1, model);
    grid_->SetCellValue(row, 2, version);
    grid_->SetCellValue(row, 3, backupDate);
    grid_->SetCellValue(row, 4, serial);
}

void DhRecoveryListWindow::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (background_ != nullptr && background_->IsOk()) {
        dc.DrawBitmap(*background_, 0, 0, false);
    }
    wxFont first = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    first.SetPointSize(description1Font_.height);
    dc.SetFont(first);
    dc.DrawText(_("Select the backup of your iOS device below to scan."), description1_.x,
                description1_.y);
    dc.SetFont(ArialFont(description2Font_.height));
    dc.DrawText(_("If your iOS device is not listed here, this computer may not have a backup of "
                  "it yet."),
                description2_.x, description2_.y);
}

void DhRecoveryListWindow::OnScan(wxCommandEvent&) {
    const wxArrayInt rows = grid_->GetSelectedRows();
    if (rows.empty() || rows[0] < 0 || static_cast<size_t>(rows[0]) >= devices_.size()) {
        const wxString text =
            devices_.empty() ? OpenFolderHint() : wxString(_("Choose a backup in the list first."));
        wxMessageBox(text, GetWholeProductAlias(), wxOK | wxCENTRE | wxICON_INFORMATION, this);
        return;
    }
    Device* device = devices_[rows[0]];
    if (device->isEncrypted != 0 && !Unlock(device)) return;
    Show(false);
    Notify(device);
}

bool DhRecoveryListWindow::Unlock(Device* device) {
    if (unlocked_.count(device) != 0) return true;
    if (DomainQuarn::service == nullptr || DomainQuarn::service->UnlockBackup == nullptr) {
        wxMessageBox(_("This is a password-protected backup. Please turn off its encryption in "
                       "the computer's backup program before extracting data."),
                     GetWholeProductAlias(), wxOK | wxCENTRE, nullptr);
        return false;
    }
    const wxString name = device->deviceName.empty() ? _("Unknown") : device->deviceName;
    wxWindow* frame = wxGetTopLevelParent(this);
    DhPasswordDialog dialog(frame, device->backup, name);
    int answer = wxID_CANCEL;
    {
        // Closing the main window while the keys are derived quits the program.
        CloseBoxUnderDialog closeBox(frame, &dialog);
        answer = dialog.ShowModal();
    }
    // The main window was closed while the dialog was open: the program is ending.
    if (!frame->IsShown()) return false;
    if (answer == wxID_ABORT) {
        const wxString text =
            dialog.HadNoPrivateFolder()
                ? _("The backup cannot be opened: there is no folder that only you can use for "
                    "its decrypted files. Check that $XDG_RUNTIME_DIR or the temporary folder "
                    "belongs to you and cannot be written by others.")
                : _("This protected backup cannot be read: its keys are missing or damaged.");
        wxMessageBox(text, GetWholeProductAlias(), wxOK | wxCENTRE | wxICON_WARNING, nullptr);
    }
    if (answer != wxID_OK) return false;
    unlocked_.insert(device);
    return true;
}

void DhRecoveryListWindow::DoControlStartScanLayout(wxSizeEvent& event) {
    event.Skip();
    const int x = GetSize().GetWidth() - scanButton_->GetSize().GetWidth() - kButtonMargin;
    scanButton_->Move(x, scanButton_->GetPosition().y);
}
