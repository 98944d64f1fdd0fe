/*
 * Content browser. Three kinds of background work report here through queued events:
 * the content load (one event per kind, its content type as id, then one with every kind's
 * content status, then one per kind with its deleted items, id kDeletedListEventId +
 * content type), thumbnail loads
 * (batches, id 12, then id 13) and exports (id 14). `pending` counts what has been started
 * and has not reported its end; Back stays disabled while it is above zero, so a device is
 * never left while a worker may still post into its lists or grids.
 */
#include "window/content/dh_recovery_kind_window.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dirdlg.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/srchctrl.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <memory>

#include "bridge/deleted_list.h"
#include "bridge/device.h"
#include "bridge/dh_thread_event.h"
#include "bridge/domain_quarn.h"
#include "bridge/kind_table.h"
#include "bridge/load_task_obj.h"
#include "bridge/note.h"
#include "bridge/task_thread.h"
#include "common/domain_face.h"
#include "common/image_util.h"
#include "common/launcher.h"
#include "common/on_off_setting.h"
#include "common/product_info.h"
#include "common/string_util.h"
#include "common/zone_text.h"
#include "export/domain_export.h"
#include "export/export_batch.h"
#include "export/export_obj.h"
#include "export/export_result.h"
#include "picture/picture_copy_option.h"
#include "window/base/dh_photo_check_cell_render.h"
#include "window/base/dh_tree_ctrl.h"
#include "window/base/dh_word_button.h"
#include "window/content/dh_kind_message_window.h"
#include "window/content/kind_report_columns.h"
#include "window/content/kind_status_text.h"
#include "window/content/picture_preview.h"
#include "window/content/report_table.h"

namespace {

// "Show deleted items", kept across runs.
const OnOffSetting kShowDeletedSetting("show_deleted.txt");

wxString KindLabel(int kind) {
    return wxGetTranslation(StringUtil::FromUtf8(KindTable::Find(kind)->label));
}

const int kButtonGap = 10;
const int kNotePaneGap = 4;
const int kSummaryGap = 16;
const int kZoneLineGap = 4;
const wxColour kZoneLineColour(90, 98, 112);

// The records a thread event carries (null when the event lost its payload).
template <typename T>
T* Payload(wxThreadEvent& event) {
    DhThreadEvent* carrier = dynamic_cast<DhThreadEvent*>(&event);
    return carrier != nullptr ? static_cast<T*>(carrier->payload) : nullptr;
}

void StartTask(void* data, TaskThread::Task run) {
    (new TaskThread(data, run, nullptr, nullptr))->Execute();
}

}  // namespace

wxBEGIN_EVENT_TABLE(DhRecoveryKindWindow, wxControl)
    EVT_PAINT(DhRecoveryKindWindow::OnPaint)
    EVT_BUTTON(DhRecoveryKindWindow::kBackId, DhRecoveryKindWindow::OnBack)
    EVT_BUTTON(DhRecoveryKindWindow::kRecoverId, DhRecoveryKindWindow::OnRecover)
    EVT_BUTTON(DhRecoveryKindWindow::kRecoverEverythingId,
               DhRecoveryKindWindow::OnRecoverEverything)
    EVT_THREAD(kThumbnailBatchEventId, DhRecoveryKindWindow::OnLoadImageShowEvent)
    EVT_THREAD(kThumbnailsDoneEventId, DhRecoveryKindWindow::OnLoadFinishImageShowEvent)
    EVT_THREAD(kExportBatchFinishedEventId, DhRecoveryKindWindow::OnBatchExportFinishEvent)
    EVT_THREAD(kBackupUnreadableEventId, DhRecoveryKindWindow::OnBackupUnreadableEvent)
    EVT_THREAD(kContentStatusEventId, DhRecoveryKindWindow::OnContentStatusEvent)
    EVT_TREE_SEL_CHANGED(DhRecoveryKindWindow::kTreeId, DhRecoveryKindWindow::OnSelChanged)
    EVT_CHECKBOX(DhRecoveryKindWindow::kCheckAllId, DhRecoveryKindWindow::OnCheckAll)
    EVT_TEXT(DhRecoveryKindWindow::kSearchId, DhRecoveryKindWindow::OnSearch)
wxEND_EVENT_TABLE()

DhRecoveryKindWindow::DhRecoveryKindWindow()
    : backButton_(nullptr),
      recoverButton_(nullptr),
      pending_(0),
      total_(0),
      gauge_(nullptr),
      checkAll_(nullptr),
      heicJpeg_(nullptr),
      pagesBox_(nullptr),
      background_(nullptr),
      tree_(nullptr),
      device_(nullptr),
      currentKind_(-1),
      currentRecords_(nullptr),
      messageView_(nullptr),
      gridX_(0),
      gridY_(0),
      gridWidth_(0),
      gridHeight_(0),
      currentGrid_(nullptr),
      searchField_(nullptr),
      notePane_(nullptr),
      wordsGeneration_(0),
      reports_(this),
      pictures_(this) {}

DhRecoveryKindWindow::~DhRecoveryKindWindow() = default;

bool DhRecoveryKindWindow::Create(wxBitmap* background, wxWindow* parent, int id,
                                  const wxPoint& pos, const wxSize& size, long,
                                  const wxValidator& validator) {
    background_ = background;
    laidOut_ = size;
    device_ = nullptr;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, id, pos, size, wxBORDER_NONE, validator)) {
        return false;
    }
    // Every kind's load event, whatever the kind table holds, and its deleted items'.
    Bind(wxEVT_THREAD, &DhRecoveryKindWindow::OnLoadKindEvent, this, 0, KindTable::kCount - 1);
    Bind(wxEVT_THREAD, &DhRecoveryKindWindow::OnLoadDeletedEvent, this, kDeletedListEventId,
         kDeletedListEventId + KindTable::kCount - 1);
    AddKindNode();
    const wxRect grid = *DomainFace::GetEntry("/face/kindwindow/grid");
    gridX_ = grid.x;
    gridY_ = grid.y;
    gridWidth_ = grid.width;
    gridHeight_ = grid.height;
    words_ = DataWords::ForCurrentLanguage();

    const wxRect search = *DomainFace::GetEntry("/face/kindwindow/search");
    searchField_ =
        new wxSearchCtrl(this, kSearchId, wxString(), search.GetPosition(), search.GetSize());
    searchField_->ShowCancelButton(true);
    // Clearing with the cancel button shows every row again.
    searchField_->Bind(wxEVT_SEARCHCTRL_CANCEL_BTN,
                       [this](wxCommandEvent&) { searchField_->SetValue(wxString()); });

    const wxRect note = *DomainFace::GetEntry("/face/kindwindow/note-pane");
    notePane_ = new wxTextCtrl(this, wxID_ANY, wxString(), note.GetPosition(), note.GetSize(),
                               wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP);
    notePane_->Hide();

    checkAll_ =
        new wxCheckBox(this, kCheckAllId, "..", wxPoint(gridX_ + 4, gridY_ + gridHeight_ + 2));
    checkAll_->SetBackgroundColour(*wxWHITE);
    checkAll_->SetForegroundColour(*wxBLACK);
    heicJpeg_ = new wxCheckBox(this, kHeicJpegId, "..", checkAll_->GetPosition());
    heicJpeg_->SetBackgroundColour(*wxWHITE);
    heicJpeg_->SetForegroundColour(*wxBLACK);
    heicJpeg_->SetValue(PictureCopyOption::GetHeicAsJpeg());
    heicJpeg_->Hide();
    heicJpeg_->Bind(wxEVT_CHECKBOX, &DhRecoveryKindWindow::OnHeicJpeg, this);
    folderPerKind_ = new wxCheckBox(this, kFolderPerKindId, "..", checkAll_->GetPosition());
    folderPerKind_->SetBackgroundColour(*wxWHITE);
    folderPerKind_->SetForegroundColour(*wxBLACK);
    folderPerKind_->Hide();
    showDeleted_ = new wxCheckBox(this, kShowDeletedId, "..", checkAll_->GetPosition());
    showDeleted_->SetBackgroundColour(*wxWHITE);
    showDeleted_->SetForegroundColour(*wxBLACK);
    showDeleted_->SetValue(kShowDeletedSetting.Get());
    showDeleted_->Hide();
    showDeleted_->Bind(wxEVT_CHECKBOX, &DhRecoveryKindWindow::OnShowDeleted, this);
    // Messages: a page per conversation instead of the one table report.
    pagesBox_ = new wxCheckBox(this, wxID_ANY, "..", checkAll_->GetPosition());
    pagesBox_->SetBackgroundColour(*wxWHITE);
    pagesBox_->SetForegroundColour(*wxBLACK);
    pagesBox_->Hide();

    messageView_ =
        new DhKindMessageWindow(this, wxID_ANY, wxPoint(gridX_ + kMessageListWidth, gridY_),
                                wxSize(gridWidth_ - kMessageListWidth, gridHeight_));
    messageView_->Hide();

    const wxRect gauge = *DomainFace::GetEntry("/face/kindwindow/gauge");
    gauge_ = new wxGauge(this, wxID_ANY, 100, gauge.GetPosition(), gauge.GetSize(),
                         wxGA_HORIZONTAL | wxBORDER_NONE);
    gauge_->Hide();
    // The display texts are in the user's zone; the status line says which, once.
    zoneLine_ = new wxStaticText(this, wxID_ANY, wxString(),
                                 wxPoint(gauge.x, gauge.GetBottom() + 1 + kZoneLineGap));
    zoneLine_->SetForegroundColour(kZoneLineColour);
    CreateSummary();
    CreateStatusPanel();
    CreateButtons();
    currentGrid_ = nullptr;
    SetupString(true);
    return true;
}

void DhRecoveryKindWindow::CreateSummary() {
    summary_ = new wxPanel(this, wxID_ANY, wxPoint(gridX_, gridY_), wxSize(gridWidth_, gridHeight_),
                           wxBORDER_NONE);
    summary_->SetBackgroundColour(*wxWHITE);
    summaryText_ = new wxStaticText(summary_, wxID_ANY, wxString(), wxPoint(28, 24));
    summaryText_->SetForegroundColour(*wxBLACK);
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(DomainFace::GetFontSize("/face/kindwindow/summary/font"));
    summaryText_->SetFont(font);
    // Its press travels up to this window's event table.
    recoverEverything_ = new wxButton(summary_, kRecoverEverythingId, "..");
    summary_->Hide();
}

void DhRecoveryKindWindow::UpdateSummary() {
    const bool wanted = device_ != nullptr && currentGrid_ == nullptr;
    if (wanted) {
        wxString text = _("This backup holds:") + "\n";
        for (int kind = 0; kind < TreeCtrlIcon_Count; ++kind) {
            RecordList* const* slot = device_->ListSlot(kind);
            const bool arrived = slot != nullptr && *slot != nullptr;
            text += "\n" + KindLabel(kind) + ":  " +
                    (arrived ? wxString::Format("%d", static_cast<int>((*slot)->size()))
                             : StringUtil::FromUtf8("\u2026"));
            // TRANSLATORS: after a kind's count in the summary: its database could not be
            // read (damaged or not decrypted), so the count may not be all it holds
            if (KindStatusText::IsWarning(device_->ContentStatus(kind)))
                text += StringUtil::FromUtf8("  \u26A0 ") + _("unreadable");
        }
        text += "\n\n" + _("Pick a kind on the left to see and recover its items.");
        summaryText_->SetLabel(text);
        recoverEverything_->SetLabel(_("Recover Everything"));
        recoverEverything_->SetSize(recoverEverything_->GetBestSize());
        const wxRect below = summaryText_->GetRect();
        recoverEverything_->Move(below.x, below.GetBottom() + 1 + kSummaryGap);
        recoverEverything_->Enable(device_->IsLoaded());
        // Nothing to search here: the field says where searching happens.
        searchField_->ChangeValue(wxString());
    }
    // Each text grid has its search; picture grids and the summary have none.
    searchField_->Enable(!wanted && TableOf(currentGrid_) != nullptr);
    searchField_->SetDescriptiveText(wanted ? _("Pick a kind on the left to search its list")
                                            : _("Search this list"));
    summary_->Show(wanted);
}

void DhRecoveryKindWindow::CreateStatusPanel() {
    statusPanel_ = new wxPanel(this, wxID_ANY, wxPoint(gridX_, gridY_),
                               wxSize(gridWidth_, gridHeight_), wxBORDER_NONE);
    statusPanel_->SetBackgroundColour(*wxWHITE);
    const wxBitmap icon =
        ImageUtil::GetBitmapResource("image/content/warning-large.png", wxBITMAP_TYPE_PNG);
    statusIcon_ = new wxStaticBitmap(statusPanel_, wxID_ANY, icon, wxPoint(28, 24));
    statusText_ = new wxStaticText(statusPanel_, wxID_ANY, wxString(),
                                   wxPoint(28 + icon.GetWidth() + kSummaryGap, 24 + 12));
    statusText_->SetForegroundColour(*wxBLACK);
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(DomainFace::GetFontSize("/face/kindwindow/summary/font"));
    statusText_->SetFont(font);
    statusPanel_->Hide();
}

void DhRecoveryKindWindow::ShowGridOrStatus() {
    const int status = device_ != nullptr ? device_->ContentStatus(currentKind_) : 0;
    const wxString text = KindStatusText::For(currentKind_, status);
    const bool empty = currentRecords_ == nullptr || currentRecords_->empty();
    if (text.empty() || !empty || currentGrid_ == nullptr) {
        const bool wasShown = statusPanel_->IsShown();
        statusPanel_->Hide();
        if (currentGrid_ == nullptr) return;
        currentGrid_->Show();
        // The note pane the status hid comes back with the notes' grid.
        if (wasShown && currentKind_ == TreeCtrlIcon_Note) {
            notePane_->Show();
            ShowNote(currentGrid_->GetGridCursorRow());
        }
        return;
    }
    currentGrid_->Hide();
    messageView_->Hide();
    notePane_->Hide();
    // A backup without such a database is simply empty there; the others are failures.
    statusIcon_->Show(KindStatusText::IsWarning(status));
    statusText_->SetLabel(text);
    // The toolkit's best size may still be that of the label before.
    statusText_->InvalidateBestSize();
    const wxSize best = statusText_->GetBestSize();
    const wxSize extent = statusText_->GetTextExtent(text);
    statusText_->SetSize(std::max(best.x, extent.x), std::max(best.y, extent.y));
    statusPanel_->SetSize(wxSize(gridWidth_, gridHeight_));
    statusPanel_->Show();
}

wxString DhRecoveryKindWindow::GetStatusText() const {
    return statusPanel_->IsShown() ? statusText_->GetLabel() : wxString();
}

wxString DhRecoveryKindWindow::GetSummaryText() const {
    return summaryText_->GetLabel();
}

void DhRecoveryKindWindow::CreateButtons() {
    backButton_ = new DhWordButton();
    backButton_->Create(this, kBackId,
                        DomainFace::GetEntry("/face/kindwindow/back-button")->GetPosition());
    recoverButton_ = new DhWordButton();
    recoverButton_->Create(this, kRecoverId,
                           DomainFace::GetEntry("/face/kindwindow/recover-button")->GetPosition());
    SetupButton(backButton_);
    SetupButton(recoverButton_);
    recoverButton_->Bind(wxEVT_SIZE, &DhRecoveryKindWindow::DoButtonControlLayout, this);
}

void DhRecoveryKindWindow::SetupButton(DhWordButton* button) {
    wxBitmap normal = ImageUtil::GetBitmapResource("image/base/big-normal.png", wxBITMAP_TYPE_PNG);
    wxBitmap hover = ImageUtil::GetBitmapResource("image/base/big-current.png", wxBITMAP_TYPE_PNG);
    wxBitmap pressed =
        ImageUtil::GetBitmapResource("image/base/big-pressed.png", wxBITMAP_TYPE_PNG);
    const wxRect crop = *DomainFace::GetEntry("/face/base-button/big-button-crop");
    button->SetStatusBitmap(normal, crop.x, crop.width, hover, pressed);
    button->SetBackgroundMode(*background_, BG_MODE_CROP);
    button->SetForegroundColour(DomainFace::GetColour("/face/base-button/big-button-crop/colour"));
    button->SetTextY(DomainFace::GetEntry("/face/base-button/big-button-crop/offsety")->y);
}

void DhRecoveryKindWindow::AddKindNode() {
    const wxRect place = *DomainFace::GetEntry("/face/kindwindow/treectrl");
    tree_ = new DhTreeCtrl(this, kTreeId, place.GetPosition(), place.GetSize(),
                           wxBORDER_NONE | wxTR_HIDE_ROOT | wxTR_LINES_AT_ROOT | wxTR_HAS_BUTTONS);
    tree_->SetBackgroundColour(DomainFace::GetColour("/face/kindwindow/treectrl/colour"));
    tree_->SetIndent(2);
    const wxTreeItemId root = tree_->AddRoot("root");
    for (int kind = 0; kind < TreeCtrlIcon_Count; ++kind) {
        kindNodes_[kind] = tree_->AppendItem(root, wxString(), kind, kind);
    }
}

void DhRecoveryKindWindow::SetTreeItemText(const wxTreeItemId& node, const wxString& label,
                                           int count) {
    // A kind not counted yet shows what the summary shows for it.
    wxString text = count < 0 ? label + " (" + StringUtil::FromUtf8("\u2026") + ")"
                              : wxString::Format("%s (%d)", label, count);
    const int deleted = count >= 0 && node.IsOk() ? DeletedCount(KindOfNode(node)) : 0;
    // TRANSLATORS: after a kind's count in the tree, how many of its items were deleted
    if (deleted > 0) text += wxString(L" \u00B7 ") + wxString::Format(_("%d deleted"), deleted);
    tree_->SetItemText(node, text);
    // A kind that could not be read whole carries the warning icon once its list is in.
    const int kind = KindOfNode(node);
    const bool warning =
        count >= 0 && device_ != nullptr && KindStatusText::IsWarning(device_->ContentStatus(kind));
    if (kind >= 0) {
        const int image = warning ? DhTreeCtrl::kWarningImage : kind;
        tree_->SetItemImage(node, image, wxTreeItemIcon_Normal);
        tree_->SetItemImage(node, image, wxTreeItemIcon_Selected);
    }
}

int DhRecoveryKindWindow::DeletedCount(int kind) const {
    DeletedList** slot = device_ != nullptr ? device_->DeletedSlot(kind) : nullptr;
    return slot != nullptr && *slot != nullptr ? static_cast<int>((*slot)->records.size()) : 0;
}

void DhRecoveryKindWindow::ResetTree() {
    for (int kind = 0; kind < TreeCtrlIcon_Count; ++kind) {
        SetTreeItemText(kindNodes_[kind], KindLabel(kind), -1);
    }
    tree_->Unselect();
}

void DhRecoveryKindWindow::SetAllKindItemText() {
    for (int kind = 0; kind < TreeCtrlIcon_Count; ++kind) {
        RecordList* const* slot = device_->ListSlot(kind);
        if (slot != nullptr && *slot != nullptr) {
            SetTreeItemText(kindNodes_[kind], KindLabel(kind), static_cast<int>((*slot)->size()));
        }
    }
}

void DhRecoveryKindWindow::SetupString(bool reset) {
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    font.SetPointSize(DomainFace::GetFontSize("/face/base-button/big-button-crop/font"));
    backButton_->SetText(_("Back"), font);
    recoverButton_->SetText(_("Recover"), font);
    checkAll_->SetLabel(_("Check All"));
    searchField_->SetDescriptiveText(_("Search this list"));
    checkAll_->SetSize(checkAll_->GetBestSize());
    heicJpeg_->SetLabel(_("Also save HEIC pictures as JPEG"));
    heicJpeg_->SetSize(heicJpeg_->GetBestSize());
    folderPerKind_->SetLabel(_("A folder per kind"));
    folderPerKind_->SetSize(folderPerKind_->GetBestSize());
    showDeleted_->SetLabel(_("Show deleted items"));
    showDeleted_->SetSize(showDeleted_->GetBestSize());
    zoneLine_->SetLabel(ZoneText::Said());
    zoneLine_->SetSize(zoneLine_->GetBestSize());
    pagesBox_->SetLabel(_("Conversations as pages"));
    pagesBox_->SetSize(pagesBox_->GetBestSize());
    PlaceHeicJpeg();
    if (statusPanel_->IsShown()) ShowGridOrStatus();
    if (reset) {
        ResetTree();
    } else {
        for (int kind = 0; kind < TreeCtrlIcon_Count; ++kind) {
            RecordList* const* slot = device_ != nullptr ? device_->ListSlot(kind) : nullptr;
            const bool arrived = slot != nullptr && *slot != nullptr && IsShown();
            SetTreeItemText(kindNodes_[kind], KindLabel(kind),
                            arrived ? static_cast<int>((*slot)->size()) : -1);
        }
    }
    wxSizeEvent layout(recoverButton_->GetSize(), recoverButton_->GetId());
    DoButtonControlLayout(layout);
    UpdateSummary();
}

void DhRecoveryKindWindow::Relayout() {
    const wxSize grow = GetSize() - laidOut_;
    laidOut_ = GetSize();
    gridWidth_ += grow.x;
    gridHeight_ += grow.y;
    tree_->SetSize(tree_->GetSize() + wxSize(0, grow.y));
    searchField_->SetSize(searchField_->GetSize() + wxSize(grow.x, 0));
    notePane_->SetSize(wxRect(notePane_->GetPosition() + wxPoint(grow.x, 0),
                              notePane_->GetSize() + wxSize(0, grow.y)));
    summary_->SetSize(wxSize(gridWidth_, gridHeight_));
    statusPanel_->SetSize(wxSize(gridWidth_, gridHeight_));
    messageView_->SetSize(wxSize(gridWidth_ - kMessageListWidth, gridHeight_));
    for (wxWindow* below : {static_cast<wxWindow*>(checkAll_), static_cast<wxWindow*>(gauge_),
                            static_cast<wxWindow*>(zoneLine_), static_cast<wxWindow*>(backButton_),
                            static_cast<wxWindow*>(recoverButton_)}) {
        below->Move(below->GetPosition() + wxPoint(0, grow.y));
    }
    PlaceHeicJpeg();
    for (DhWordButton* button : {backButton_, recoverButton_}) {
        button->SetBackgroundMode(*background_, BG_MODE_CROP);
    }
    wxSizeEvent layout(recoverButton_->GetSize(), recoverButton_->GetId());
    DoButtonControlLayout(layout);
    if (currentGrid_ != nullptr) PlaceGrid(currentKind_, currentGrid_);
    Refresh(false);
}

void DhRecoveryKindWindow::PlaceGrid(int kind, wxGrid* grid) {
    int width = gridWidth_;
    if (kind == TreeCtrlIcon_Sms) {
        width = kMessageListWidth;
    } else if (kind == TreeCtrlIcon_Note) {
        width = notePane_->GetPosition().x - gridX_ - kNotePaneGap;
    }
    const wxSize size(width, gridHeight_);
    if (grid->GetSize() == size) return;
    grid->SetSize(size);
    if (IsPictureKind(kind)) {
        KindPictureGrids::Fit(grid);
    } else {
        KindReportColumns::ApplyWidths(
            grid, kind,
            grid->GetClientSize().GetWidth() - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X));
    }
}

void DhRecoveryKindWindow::ChangeLanguage() {
    words_ = DataWords::ForCurrentLanguage();
    ++wordsGeneration_;
    if (ReportTable* table = TableOf(currentGrid_)) {
        table->SetDataWords(words_, wordsGeneration_);
        KindReportColumns::ApplyLabels(currentGrid_, currentKind_);
    }
    SetupString(false);
    Refresh();
    Update();
}

void DhRecoveryKindWindow::AcceptMessage(CjxSubject*, void* message) {
    Device* device = static_cast<Device*>(message);
    if (device == nullptr) {
        return;
    }
    device_ = device;
    Show();
    if (device_->IsLoaded()) {
        SetAllKindItemText();
        UpdateSummary();
        return;
    }
    backButton_->Disable();
    // Stopped thumbnail loads of the backup shown before may still be winding down.
    pending_ += DomainQuarn::LoadEventCount();
    total_ += DomainQuarn::LoadEventCount();
    SetProgress(0);
    UpdateSummary();
    StartTask(new LoadTaskObj(device_, GetEventHandler(), nullptr, nullptr, -1),
              DomainQuarn::LoadKindData);
}

void DhRecoveryKindWindow::SetProgress(int value) {
    gauge_->SetValue(std::max(0, std::min(100, value)));
    RefreshRect(gauge_->GetRect().Inflate(1), false);
}

void DhRecoveryKindWindow::EnableBackOnFinishLoad() {
    const int32_t before = pending_;
    pending_ = std::max(0, before - 1);
    if (before <= 1) {
        backButton_->Enable();
        total_ = 0;
        SetProgress(100);
        return;
    }
    // Thumbnail loads keep Back usable (Back stops them); the bar then counts pictures.
    if (pending_ <= pictures_.Loads().Running()) {
        backButton_->Enable();
        SetProgress(pictures_.Loads().Progress());
        return;
    }
    SetProgress(total_ > 0 ? (total_ - before + 1) * 100 / total_ : 100);
}

void DhRecoveryKindWindow::AddCount() {
    ++pending_;
    ++total_;
    SetProgress((total_ - pending_) * 100 / total_);
}

void DhRecoveryKindWindow::OnLoadKindEvent(wxThreadEvent& event) {
    const int kind = event.GetId();
    std::unique_ptr<RecordList> list(Payload<RecordList>(event));
    if (!list) {
        list.reset(new RecordList());
    }
    RecordList** slot = device_ != nullptr ? device_->ListSlot(kind) : nullptr;
    if (slot != nullptr) {
        const int count = static_cast<int>(list->size());
        *slot = list.release();
        SetTreeItemText(kindNodes_[kind], KindLabel(kind), count);
        // The kind the user picked while its list was on its way is shown now.
        if (currentGrid_ == nullptr && kind == currentKind_ && tree_->GetSelection().IsOk() &&
            tree_->GetSelection() == kindNodes_[kind]) {
            currentRecords_ = *slot;
            ShowKind(kind);
            ShowGridOrStatus();
        }
        UpdateSummary();
    }
    EnableBackOnFinishLoad();
}

void DhRecoveryKindWindow::OnContentStatusEvent(wxThreadEvent& event) {
    EnableBackOnFinishLoad();
    if (device_ == nullptr) return;
    const ContentStatuses statuses = event.GetPayload<ContentStatuses>();
    for (int kind = 0; kind < TreeCtrlIcon_Count; ++kind) {
        device_->SetContentStatus(kind, statuses[kind]);
    }
    SetAllKindItemText();
    if (currentGrid_ != nullptr && (currentGrid_->IsShown() || statusPanel_->IsShown())) {
        ShowGridOrStatus();
    }
    UpdateSummary();
}

void DhRecoveryKindWindow::OnLoadDeletedEvent(wxThreadEvent& event) {
    const int kind = event.GetId() - kDeletedListEventId;
    std::unique_ptr<DeletedList> deleted(Payload<DeletedList>(event));
    DeletedList** slot = device_ != nullptr ? device_->DeletedSlot(kind) : nullptr;
    EnableBackOnFinishLoad();
    if (slot == nullptr || *slot != nullptr) return;
    *slot = deleted ? deleted.release() : new DeletedList();
    RecordList** live = device_->ListSlot(kind);
    SetTreeItemText(kindNodes_[kind], KindLabel(kind),
                    live != nullptr && *live != nullptr ? static_cast<int>((*live)->size()) : 0);
    // The kind on show takes its deleted items in when the user asked for them.
    if (kind == currentKind_ && currentGrid_ != nullptr &&
        (currentGrid_->IsShown() || statusPanel_->IsShown()) && showDeleted_->GetValue() &&
        !(*slot)->records.empty()) {
        currentGrid_->Hide();
        ShowKind(kind);
        ShowGridOrStatus();
    }
}

void DhRecoveryKindWindow::OnShowDeleted(wxCommandEvent&) {
    kShowDeletedSetting.Set(showDeleted_->GetValue());
    if (currentGrid_ == nullptr || currentKind_ < 0 ||
        !(currentGrid_->IsShown() || statusPanel_->IsShown()))
        return;
    checkAll_->SetValue(false);
    currentGrid_->Hide();
    ShowKind(currentKind_);
    ShowGridOrStatus();
    if (currentKind_ == TreeCtrlIcon_Note) ShowNote(currentGrid_->GetGridCursorRow());
    UpdateSummary();
}

RecordList* DhRecoveryKindWindow::RecordsToShow(int kind) const {
    RecordList** live = device_->ListSlot(kind);
    if (showDeleted_->GetValue() && DeletedCount(kind) > 0) {
        if (RecordList* both = device_->WithDeleted(kind)) return both;
    }
    return live != nullptr ? *live : nullptr;
}

wxGrid** DhRecoveryKindWindow::GridSlotToShow(int kind) const {
    // The list of live and deleted records is made only once the user asks for it.
    const bool both =
        showDeleted_->GetValue() && DeletedCount(kind) > 0 && device_->WithDeleted(kind) != nullptr;
    return both ? device_->WithDeletedGridSlot(kind) : device_->GridSlot(kind);
}

void DhRecoveryKindWindow::OnLoadFinishImageShowEvent(wxThreadEvent& event) {
    wxGrid* grid = event.GetPayload<wxGrid*>();
    const bool resume = pictures_.Loads().Finish(grid);
    EnableBackOnFinishLoad();
    // Shown again while its stopped load wound down: the grid is completed now.
    if (resume && grid != nullptr && grid == currentGrid_ && currentRecords_ != nullptr) {
        pictures_.AddImageData(currentRecords_, grid);
    }
}

void DhRecoveryKindWindow::OnLoadImageShowEvent(wxThreadEvent& event) {
    std::unique_ptr<LoadTaskObj> batch(Payload<LoadTaskObj>(event));
    if (pictures_.AddBatch(batch.get(), event.GetString()) && pending_ > 0 &&
        pending_ <= pictures_.Loads().Running()) {
        SetProgress(pictures_.Loads().Progress());
    }
}

void DhRecoveryKindWindow::OnBatchExportFinishEvent(wxThreadEvent& event) {
    std::unique_ptr<ExportBatch> batch(Payload<ExportBatch>(event));
    EnableBackOnFinishLoad();
    // A window that is closing (already hidden) has no one to tell.
    if (batch && !batch->stopped && !batch->results.empty() && IsShownOnScreen()) {
        ShowExportResult(batch->results);
    }
}

void DhRecoveryKindWindow::OnBackupUnreadableEvent(wxThreadEvent& event) {
    // The load sends this instead of its kinds: nothing else is pending from it.
    pending_ = std::max(0, pending_ - DomainQuarn::LoadEventCount());
    if (pending_ == 0) {
        backButton_->Enable();
        total_ = 0;
        SetProgress(100);
    }
    wxMessageBox(
        wxString::Format(_("This backup cannot be read: its file %s is damaged or incomplete."),
                         event.GetString()),
        GetWholeProductAlias(), wxOK | wxCENTRE | wxICON_ERROR, this);
    if (pending_ == 0) {
        wxCommandEvent back(wxEVT_BUTTON, kBackId);
        OnBack(back);
    }
}

wxString DhRecoveryKindWindow::FailureText(int failure) {
    switch (failure) {
        case ExportResult::kFolderNotWritable:
            return _("the folder is not writable");
        case ExportResult::kDiskFull:
            return _("the disk is full");
        case ExportResult::kSourceMissing:
            return _("missing from the backup");
        case ExportResult::kNoFreeName:
            return _("every free name is taken");
        default:
            return _("a read or write error");
    }
}

wxString DhRecoveryKindWindow::ExportResultText(const ExportResult& result) {
    if (result.written == 0) {
        if (result.failure == ExportResult::kNoFailure) {
            return _("Nothing was recovered.");
        }
        return wxString::Format(_("Nothing was recovered: %s.\nFolder: %s"),
                                FailureText(result.failure), result.folder);
    }
    if (!result.report.empty()) {
        return wxString::Format(_("Items recovered: %d\nReport: %s\nFolder: %s"),
                                static_cast<int>(result.written), result.report, result.folder);
    }
    wxString text = wxString::Format(_("Files recovered: %d of %d\nFolder: %s"),
                                     static_cast<int>(result.written),
                                     static_cast<int>(result.selected), result.folder);
    if (result.notCopied > 0) {
        text +=
            "\n" + wxString::Format(_("Not copied: %d (%s)"), static_cast<int>(result.notCopied),
                                    FailureText(result.failure));
    }
    return text;
}

wxString DhRecoveryKindWindow::KindResultLine(const ExportResult& result) {
    const wxString kind = KindLabel(result.kind);
    if (result.written == 0) {
        if (result.failure == ExportResult::kNoFailure) {
            return wxString::Format(_("%s: nothing recovered"), kind);
        }
        return wxString::Format(_("%s: nothing recovered (%s)"), kind, FailureText(result.failure));
    }
    if (!result.report.empty()) {
        return wxString::Format(_("%s: %d in the report %s"), kind,
                                static_cast<int>(result.written), result.report);
    }
    wxString line =
        wxString::Format(_("%s: %d of %d files copied"), kind, static_cast<int>(result.written),
                         static_cast<int>(result.selected));
    if (result.notCopied > 0) {
        line +=
            ", " + wxString::Format(_("Not copied: %d (%s)"), static_cast<int>(result.notCopied),
                                    FailureText(result.failure));
    }
    return line;
}

wxString DhRecoveryKindWindow::ExportResultText(const std::vector<ExportResult>& results) {
    if (results.size() == 1) {
        return ExportResultText(results.front());
    }
    wxString text;
    for (const ExportResult& result : results) {
        text += KindResultLine(result) + "\n";
    }
    const wxString folder = results.empty() ? wxString() : results.front().folder;
    return text + wxString::Format(_("Folder: %s"), folder);
}

void DhRecoveryKindWindow::ShowExportResult(const std::vector<ExportResult>& results) {
    size_t written = 0;
    size_t notCopied = 0;
    for (const ExportResult& result : results) {
        written += result.written;
        notCopied += result.notCopied + (result.written == 0 && result.selected > 0 ? 1 : 0);
    }
    const wxString text = ExportResultText(results);
    if (written == 0) {
        wxMessageBox(text, GetWholeProductAlias(), wxOK | wxCENTRE | wxICON_WARNING, this);
        return;
    }
    wxMessageDialog done(
        this, text, GetWholeProductAlias(),
        wxYES_NO | wxNO_DEFAULT | wxCENTRE | (notCopied > 0 ? wxICON_WARNING : wxICON_INFORMATION));
    done.SetYesNoLabels(_("Open Folder"), wxID_OK);
    if (done.ShowModal() == wxID_YES && !Launcher::OpenFolder(results.front().folder)) {
        wxMessageBox(wxString::Format(_("No file manager could be started to show %s."),
                                      results.front().folder),
                     GetWholeProductAlias(), wxOK | wxCENTRE | wxICON_WARNING, this);
    }
}

void DhRecoveryKindWindow::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (background_ != nullptr && background_->IsOk()) {
        dc.DrawBitmap(*background_, 0, 0, false);
    }
    PaintProgress(dc);
}

void DhRecoveryKindWindow::PaintProgress(wxDC& dc) {
    // The toolkit's own bar is a two-pixel line in the skin's place; the bar is drawn at
    // the skin's full height instead, the gauge only keeps its value.
    const wxRect bar = gauge_->GetRect();
    const double radius = bar.height / 2.0;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(DomainFace::GetColour("/face/kindwindow/gauge/trough")));
    dc.DrawRoundedRectangle(bar, radius);
    const int filled = bar.width * gauge_->GetValue() / gauge_->GetRange();
    if (filled > 0) {
        dc.SetBrush(wxBrush(DomainFace::GetColour("/face/kindwindow/gauge/colour")));
        dc.DrawRoundedRectangle(wxRect(bar.x, bar.y, std::max(filled, bar.height), bar.height),
                                radius);
    }
}

void DhRecoveryKindWindow::DoButtonControlLayout(wxSizeEvent& event) {
    const int width = GetClientSize().GetWidth();
    const wxPoint recover(width - recoverButton_->GetSize().GetWidth() - kButtonGap,
                          recoverButton_->GetPosition().y);
    recoverButton_->Move(recover);
    const int backX = recover.x - backButton_->GetSize().GetWidth() - kButtonGap;
    backButton_->Move(backX, recover.y);
    const wxRect gauge = gauge_->GetRect();
    gauge_->SetSize(gauge.x, gauge.y, std::max(1, backX - gauge.x - kButtonGap), gauge.height);
    Refresh(false);
    event.Skip();
}

int DhRecoveryKindWindow::KindOfNode(const wxTreeItemId& node) const {
    for (int kind = 0; kind < TreeCtrlIcon_Count; ++kind) {
        if (kindNodes_[kind] == node) {
            return kind;
        }
    }
    return -1;
}

bool DhRecoveryKindWindow::IsPictureKind(int kind) {
    const KindDescriptor* descriptor = KindTable::Find(kind);
    return descriptor != nullptr && descriptor->picture;
}

void DhRecoveryKindWindow::OnSelChanged(wxTreeEvent& event) {
    if (!event.GetOldItem().IsOk() || device_ == nullptr) {
        return;
    }
    currentNode_ = event.GetItem();
    checkAll_->SetValue(false);
    if (currentGrid_ != nullptr) {
        currentGrid_->Hide();
    }
    // A conversation is never left beside another kind, nor beside nothing.
    messageView_->Hide();
    notePane_->Hide();
    statusPanel_->Hide();
    heicJpeg_->Hide();
    folderPerKind_->Hide();
    showDeleted_->Hide();
    pagesBox_->Hide();
    const int kind = KindOfNode(currentNode_);
    RecordList** list = device_->ListSlot(kind);
    if (list == nullptr || *list == nullptr) {
        // Nothing of the kind is on show until its list arrives: Recover must not take
        // the checked items of the grid just hidden.
        currentGrid_ = nullptr;
        currentRecords_ = nullptr;
        currentKind_ = kind;
        UpdateSummary();
        return;
    }
    currentKind_ = kind;
    currentRecords_ = *list;
    ShowKind(kind);
    ShowGridOrStatus();
    ReportTable* table = TableOf(currentGrid_);
    // Each grid keeps its own search.
    searchField_->ChangeValue(table != nullptr ? table->GetFilter() : wxString());
    messageView_->SetMark(kind == TreeCtrlIcon_Sms && table != nullptr ? table->GetFilter()
                                                                       : wxString());
    if (kind == TreeCtrlIcon_Note && !statusPanel_->IsShown()) {
        notePane_->Show();
        ShowNote(currentGrid_->GetGridCursorRow());
    }
    UpdateSummary();
    event.Skip();
}

void DhRecoveryKindWindow::ShowKind(int kind) {
    currentRecords_ = RecordsToShow(kind);
    wxGrid** slot = GridSlotToShow(kind);
    const bool withDeleted = slot == device_->WithDeletedGridSlot(kind);
    ShowCopyOptions(kind);
    if (IsPictureKind(kind)) {
        messageView_->Hide();
        if (*slot == nullptr) {
            *slot = pictures_.Create(wxRect(gridX_, gridY_, gridWidth_, gridHeight_));
        }
        // A grid whose load Back stopped is completed on this visit.
        pictures_.AddImageData(currentRecords_, *slot);
        PlaceGrid(kind, *slot);
        currentGrid_ = *slot;
        return;
    }
    messageView_->Show(kind == TreeCtrlIcon_Sms);
    if (*slot == nullptr) {
        int width = gridWidth_;
        if (kind == TreeCtrlIcon_Sms) {
            width = kMessageListWidth;
        } else if (kind == TreeCtrlIcon_Note) {
            width = notePane_->GetPosition().x - gridX_ - kNotePaneGap;
        }
        *slot = reports_.Create(wxRect(gridX_, gridY_, width, gridHeight_), kind, currentRecords_,
                                words_, wordsGeneration_,
                                withDeleted ? device_->WithDeletedFrom(kind) : nullptr,
                                withDeleted ? device_->WithDeletedLiveCount(kind) : 0);
        reports_.QueueRows(*slot, currentRecords_, currentRecords_->size(), kind);
    }
    ReportTable* table = TableOf(*slot);
    if (table != nullptr && table->GetWordsGeneration() != wordsGeneration_) {
        table->SetDataWords(words_, wordsGeneration_);
    }
    KindReportColumns::ApplyLabels(*slot, kind);
    PlaceGrid(kind, *slot);
    currentGrid_ = *slot;
}

DhPhotoCheckCellRender* DhRecoveryKindWindow::CheckCell(wxGrid* grid, int row, int col) {
    if (row < 0 || col < 0 || row >= grid->GetNumberRows() || col >= grid->GetNumberCols()) {
        return nullptr;
    }
    // The cell's attribute keeps its own reference, so the pointer outlives this one.
    wxGridCellRenderer* renderer = grid->GetCellRenderer(row, col);
    DhPhotoCheckCellRender* check = dynamic_cast<DhPhotoCheckCellRender*>(renderer);
    renderer->DecRef();
    return check;
}

void DhRecoveryKindWindow::OnCheckAll(wxCommandEvent&) {
    if (currentGrid_ == nullptr || !currentGrid_->IsShown() || currentRecords_ == nullptr) {
        return;
    }
    const bool mark = checkAll_->GetValue();
    if (IsPictureKind(currentKind_)) {
        KindPictureGrids::CheckAllOrNot(currentGrid_, static_cast<int>(currentRecords_->size()) - 1,
                                        mark);
    } else if (ReportTable* table = TableOf(currentGrid_)) {
        // What the search shows; rows it hides keep their marks.
        table->CheckShown(mark);
    }
    currentGrid_->ForceRefresh();
}

wxGrid* DhRecoveryKindWindow::AddSelectedItem(ExportObj* order) {
    if (currentGrid_ != nullptr && currentRecords_ != nullptr) {
        AddCheckedItems(currentKind_, currentGrid_, currentRecords_, order);
    }
    return currentGrid_;
}

void DhRecoveryKindWindow::AddCheckedItems(int kind, wxGrid* grid, RecordList* records,
                                           ExportObj* order) {
    if (IsPictureKind(kind)) {
        KindPictureGrids::SetSelectPics(grid, static_cast<int>(records->size()) - 1,
                                        order->selection);
    } else if (ReportTable* table = TableOf(grid)) {
        order->hiddenChecked = static_cast<int32_t>(table->CheckedRecords(order->selection));
    }
}

std::unique_ptr<ExportObj> DhRecoveryKindWindow::NewOrder(int kind) const {
    std::unique_ptr<ExportObj> order(new ExportObj());
    order->kind = kind;
    order->records = *device_->ListSlot(kind);
    order->grid = *device_->GridSlot(kind);
    order->words = words_;
    order->heicAsJpeg = IsPictureKind(kind) && heicJpeg_->GetValue();
    order->folderPerKind = folderPerKind_->GetValue();
    order->conversations = *device_->ListSlot(TreeCtrlIcon_Sms);
    if (kind == TreeCtrlIcon_Sms && pagesBox_->GetValue()) {
        order->messagesAs = ExportObj::MessagesAs::kPages;
        order->heicAsJpeg = PictureCopyOption::GetHeicAsJpeg();
    }
    return order;
}

void DhRecoveryKindWindow::OnRecover(wxCommandEvent&) {
    std::unique_ptr<ExportBatch> batch(new ExportBatch());
    for (int kind = 0; device_ != nullptr && kind < TreeCtrlIcon_Count; ++kind) {
        // The grid of the live items and the one with the deleted items too, each with
        // checks of its own; a kind never shown has no grid, so nothing of it is checked.
        RecordList** live = device_->ListSlot(kind);
        wxGrid** both = device_->WithDeletedGridSlot(kind);
        const std::pair<RecordList*, wxGrid**> views[] = {
            {live != nullptr ? *live : nullptr, device_->GridSlot(kind)},
            {both != nullptr && *both != nullptr ? device_->WithDeleted(kind) : nullptr, both}};
        for (const auto& [records, grid] : views) {
            if (records == nullptr || grid == nullptr || *grid == nullptr) continue;
            std::unique_ptr<ExportObj> order = NewOrder(kind);
            order->records = records;
            order->grid = *grid;
            if (grid == both) {
                order->deletedFrom = device_->WithDeletedFrom(kind);
                order->liveCount = device_->WithDeletedLiveCount(kind);
            }
            AddCheckedItems(kind, *grid, records, order.get());
            if (!order->selection.empty()) batch->orders.push_back(std::move(order));
        }
    }
    if (batch->orders.empty()) {
        wxMessageBox(_("No item selected!"), GetWholeProductAlias(), wxOK | wxCENTRE, this);
        return;
    }
    StartExport(std::move(batch));
}

void DhRecoveryKindWindow::OnRecoverEverything(wxCommandEvent&) {
    std::unique_ptr<ExportBatch> batch(new ExportBatch());
    for (int kind = 0; device_ != nullptr && kind < TreeCtrlIcon_Count; ++kind) {
        RecordList** records = device_->ListSlot(kind);
        if (records == nullptr || *records == nullptr || (*records)->empty()) continue;
        std::unique_ptr<ExportObj> order = NewOrder(kind);
        for (size_t i = 0; i < (*records)->size(); ++i) {
            order->selection.push_back(static_cast<int32_t>(i));
        }
        batch->orders.push_back(std::move(order));
    }
    if (batch->orders.empty()) {
        wxMessageBox(_("Nothing was recovered."), GetWholeProductAlias(), wxOK | wxCENTRE, this);
        return;
    }
    StartExport(std::move(batch));
}

void DhRecoveryKindWindow::StartExport(std::unique_ptr<ExportBatch> batch) {
    // Opens on a folder (the one chosen last, else home), never on the toolkit's list of
    // recent files, where a typed path cannot be chosen.
    wxDirDialog dialog(this, _("Select an output folder"),
                       outputFolder_.empty() ? wxGetHomeDir() : outputFolder_, 0);
    if (dialog.ShowModal() != wxID_OK) {
        return;
    }
    outputFolder_ = dialog.GetPath();
    batch->handler = GetEventHandler();
    for (const std::unique_ptr<ExportObj>& order : batch->orders) {
        order->outputFolder = dialog.GetPath();
        DomainExport::PrepareTexts(order.get());
    }
    AddCount();
    backButton_->Disable();
    recoverEverything_->Disable();
    StartTask(batch.release(), ExportBatch::Run);
}

void DhRecoveryKindWindow::OnBack(wxCommandEvent&) {
    // The grids keep what has arrived; showing them again loads the rest.
    pictures_.Loads().StopAll();
    heicJpeg_->Hide();
    folderPerKind_->Hide();
    showDeleted_->Hide();
    pagesBox_->Hide();
    if (currentGrid_ != nullptr) {
        currentGrid_->Hide();
        currentGrid_ = nullptr;
    }
    ResetTree();
    checkAll_->SetValue(false);
    summary_->Hide();
    statusPanel_->Hide();
    messageView_->ResetMessageShow();
    messageView_->Hide();
    Hide();
    Notify(nullptr);
}

void DhRecoveryKindWindow::OnSearch(wxCommandEvent&) {
    ReportTable* table = TableOf(currentGrid_);
    if (table == nullptr) {
        return;
    }
    table->SetFilter(searchField_->GetValue());
    if (currentKind_ == TreeCtrlIcon_Note) ShowNote(-1);
    if (currentKind_ == TreeCtrlIcon_Sms) messageView_->SetMark(searchField_->GetValue());
}

void DhRecoveryKindWindow::OpenPicture(size_t index) {
    if (currentGrid_ == nullptr || currentRecords_ == nullptr || !IsPictureKind(currentKind_) ||
        index >= currentRecords_->size()) {
        return;
    }
    PicturePreview preview(wxGetTopLevelParent(this), *currentRecords_, index);
    preview.ShowModal();
}

void DhRecoveryKindWindow::ShowNote(int row) {
    ReportTable* table = TableOf(currentGrid_);
    const int record = table != nullptr ? table->RecordOfRow(row) : -1;
    if (record < 0 || currentRecords_ == nullptr ||
        static_cast<size_t>(record) >= currentRecords_->size()) {
        notePane_->Clear();
        return;
    }
    const Note& note = *static_cast<const Note*>((*currentRecords_)[record]);
    wxString text = note.title;
    const wxString date = note.createDate.empty() ? note.modifyDate : note.createDate;
    if (!date.empty()) text << (text.empty() ? "" : "\n") << date;
    text << (text.empty() ? "" : "\n\n") << note.Contents();
    notePane_->ChangeValue(text);
    notePane_->ShowPosition(0);
}

void DhRecoveryKindWindow::OnHeicJpeg(wxCommandEvent&) {
    PictureCopyOption::SetHeicAsJpeg(heicJpeg_->GetValue());
}

void DhRecoveryKindWindow::PlaceHeicJpeg() {
    const wxRect* gap = DomainFace::GetEntry("/face/kindwindow/heic-jpeg");
    const wxRect checkAll = checkAll_->GetRect();
    heicJpeg_->Move(checkAll.GetRight() + 1 + gap->x, checkAll.y + gap->y);
    pagesBox_->Move(heicJpeg_->GetPosition());
    const wxRect before = heicJpeg_->IsShown() ? heicJpeg_->GetRect() : checkAll;
    folderPerKind_->Move(before.GetRight() + 1 + gap->x, checkAll.y + gap->y);
    PlaceShowDeleted();
}

void DhRecoveryKindWindow::ShowCopyOptions(int kind) {
    const KindDescriptor* descriptor = KindTable::Find(kind);
    heicJpeg_->Show(IsPictureKind(kind));
    folderPerKind_->Show(descriptor != nullptr && descriptor->filePath != nullptr);
    pagesBox_->Show(kind == TreeCtrlIcon_Sms);
    PlaceHeicJpeg();
    showDeleted_->Show();
}

void DhRecoveryKindWindow::PlaceShowDeleted() {
    // After the last of the boxes beside Check All that the kind on show has.
    const wxRect* gap = DomainFace::GetEntry("/face/kindwindow/show-deleted");
    const wxWindow* before = checkAll_;
    for (const wxWindow* box :
         {static_cast<wxWindow*>(heicJpeg_), static_cast<wxWindow*>(folderPerKind_),
          static_cast<wxWindow*>(pagesBox_)}) {
        if (box->IsShown() && box->GetRect().GetRight() > before->GetRect().GetRight()) {
            before = box;
        }
    }
    showDeleted_->Move(before->GetRect().GetRight() + 1 + gap->x, checkAll_->GetRect().y + gap->y);
}
