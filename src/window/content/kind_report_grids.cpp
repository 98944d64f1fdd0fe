#include "window/content/kind_report_grids.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <utility>

#include "bridge/device.h"
#include "bridge/load_task_obj.h"
#include "bridge/sms.h"
#include "bridge/tree_ctrl_icon_kind.h"
#include "common/domain_face.h"
#include "window/base/dh_photo_check_cell_render.h"
#include "window/base/dh_tree_ctrl.h"
#include "window/base/xy_grid.h"
#include "window/content/dh_kind_message_window.h"
#include "window/content/dh_recovery_kind_window.h"
#include "window/content/kind_report_columns.h"
#include "window/content/report_table.h"

wxDEFINE_EVENT(wxEVT_SHOW_REPORT, wxCommandEvent);

namespace {

const int kRowHeight = 36;
const int kLabelHeight = 12;
// Wide enough for the waste-bin mark and "Recently Deleted" or its translations.
const int kDeletedColumnWidth = 150;
// Lines a notch of the mouse wheel scrolls.
const int kWheelLines = 3;
// What a header cell needs besides its title: padding on both sides and the sort mark.
const int kHeaderPadding = 24;

}  // namespace

KindReportGrids::KindReportGrids(DhRecoveryKindWindow* browser) : browser_(browser) {
    browser_->Bind(wxEVT_IDLE, &KindReportGrids::OnIdle, this);
    browser_->Bind(wxEVT_SHOW_REPORT, &KindReportGrids::OnShowReport, this);
}

KindReportGrids::~KindReportGrids() {
    for (const std::unique_ptr<wxCommandEvent>& batch : batches_) {
        delete static_cast<LoadTaskObj*>(batch->GetClientData());
    }
}

wxGrid* KindReportGrids::Create(const wxRect& place, int kind, RecordList* records,
                                const DataWords& words, int wordsGeneration,
                                const std::vector<std::string>* from, size_t liveCount) {
    XyGrid* grid = new XyGrid(browser_, wxID_ANY, place.GetPosition(), place.GetSize(),
                              wxWANTS_CHARS, wxGridNameStr);
    auto* table = new ReportTable(kind, records, words, wordsGeneration);
    // The table's columns are counted once, when the grid takes it.
    if (from != nullptr) {
        table->SetDeleted(liveCount, from,
                          DomainFace::GetColour("/face/kindwindow/deleted/colour"));
    }
    Init(grid, table);
    if (from != nullptr) grid->SetColSize(table->GetNumberCols() - 1, kDeletedColumnWidth);
    FitColumns(grid, kind);
    return grid;
}

void KindReportGrids::Init(wxGrid* grid, ReportTable* table) {
    grid->SetTable(table, true, wxGrid::wxGridSelectRows);
    grid->SetColLabelSize(kLabelHeight);
    grid->SetRowLabelSize(0);
    grid->SetDefaultRowSize(kRowHeight);
    grid->SetScrollLineY(kRowHeight);
    grid->SetLabelFont(wxFont(DomainFace::GetFontSize("/face/kindwindow/grid-label"),
                              wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                              "Arial"));
    grid->EnableEditing(false);
    grid->SetCellHighlightPenWidth(0);
    // Every cell is read-only, and read-only cells have a pen of their own.
    grid->SetCellHighlightROPenWidth(0);
    grid->EnableDragGridSize(false);
    grid->EnableDragColSize(true);
    grid->UseNativeColHeader(true);
    // One line per cell, cut with an ellipsis; the tooltip has the rest.
    grid->SetDefaultCellFitMode(wxGridFitMode::Ellipsize(wxELLIPSIZE_END));
    for (int col = 1; col < grid->GetNumberCols(); ++col) {
        // One attribute per column instead of one per cell keeps long lists cheap.
        wxGridCellAttr* attr = new wxGridCellAttr();
        attr->SetAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
        attr->SetReadOnly();
        grid->SetColAttr(col, attr);
    }
    grid->SetColLabelAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    grid->Bind(wxEVT_GRID_SELECT_CELL, &KindReportGrids::OnCellLeftClick, this);
    grid->Bind(wxEVT_GRID_COL_SORT, &KindReportGrids::OnColumnSort, this);
    grid->GetGridWindow()->Bind(wxEVT_LEFT_DOWN, &KindReportGrids::OnGridMouse, this);
    grid->GetGridWindow()->Bind(wxEVT_LEFT_UP, &KindReportGrids::OnGridMouse, this);
    grid->GetGridWindow()->Bind(wxEVT_MOTION, &KindReportGrids::OnGridMotion, this);
    grid->GetGridColLabelWindow()->Bind(
        wxEVT_MOTION, [grid](wxMouseEvent& event) { OnHeaderMotion(grid, event); });
}

void KindReportGrids::OnHeaderMotion(wxGrid* grid, wxMouseEvent& event) {
    event.Skip();
    wxWindow* header = grid->GetGridColLabelWindow();
    const int col = grid->XToCol(grid->CalcUnscrolledPosition(wxPoint(event.GetX(), 0)).x);
    wxString tip;
    if (col >= 0) {
        const wxString title = grid->GetColLabelValue(col);
        wxClientDC dc(header);
        dc.SetFont(grid->GetLabelFont());
        // The header's padding and its sort mark take this much of the column.
        if (dc.GetTextExtent(title).x > grid->GetColSize(col) - kHeaderPadding) tip = title;
    }
    if (tip.empty()) {
        if (!header->GetToolTipText().empty()) header->UnsetToolTip();
    } else if (header->GetToolTipText() != tip) {
        header->SetToolTip(tip);
    }
}

void KindReportGrids::FitColumns(wxGrid* grid, int kind) {
    // Room for a vertical scroll bar is kept, so a list that grows never makes a
    // horizontal one appear.
    const int room =
        grid->GetClientSize().GetWidth() - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X);
    KindReportColumns::ApplyWidths(grid, kind, room);
    int shown = 0;
    int total = 0;
    for (int col = 0; col < grid->GetNumberCols(); ++col) {
        if (grid->GetColSize(col) > 0) {
            ++shown;
            total += grid->GetColSize(col);
        }
    }
    // A notch of the wheel sideways moves about one column.
    grid->SetScrollLineX(std::max(1, shown > 0 ? total / shown / kWheelLines : 1));
}

ReportTable* KindReportGrids::TableOf(wxGrid* grid) {
    return grid != nullptr ? dynamic_cast<ReportTable*>(grid->GetTable()) : nullptr;
}

void KindReportGrids::OnColumnSort(wxGridEvent& event) {
    wxGrid* grid = dynamic_cast<wxGrid*>(event.GetEventObject());
    ReportTable* table = TableOf(grid);
    if (table == nullptr) {
        event.Veto();
        return;
    }
    const int col = event.GetCol();
    // The grid marks the header the same way once this handler has let the event pass.
    const bool ascending = grid->IsSortingBy(col) ? !grid->IsSortOrderAscending() : true;
    table->SortBy(col, ascending);
    if (grid == browser_->GetCurrentGrid() && browser_->GetCurrentKind() == TreeCtrlIcon_Note) {
        browser_->ShowNote(-1);
    }
}

void KindReportGrids::OnGridMotion(wxMouseEvent& event) {
    event.Skip();
    wxWindow* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    wxGrid* grid = window != nullptr ? dynamic_cast<wxGrid*>(window->GetParent()) : nullptr;
    ReportTable* table = TableOf(grid);
    if (table == nullptr) {
        return;
    }
    const wxPoint at = grid->CalcUnscrolledPosition(event.GetPosition());
    const wxGridCellCoords cell = grid->XYToCell(at);
    wxString tip;
    if (cell.GetRow() >= 0 && cell.GetCol() > 0) {
        wxClientDC dc(window);
        dc.SetFont(grid->GetDefaultCellFont());
        if (table->IsCut(cell.GetRow(), cell.GetCol(), grid->GetColSize(cell.GetCol()), dc)) {
            tip = table->WholeText(cell.GetRow(), cell.GetCol());
        }
    }
    if (tip.empty()) {
        window->UnsetToolTip();
    } else if (window->GetToolTipText() != tip) {
        window->SetToolTip(tip);
    }
}

void KindReportGrids::OnGridMouse(wxMouseEvent& event) {
    mouseDown_ = event.LeftDown();
    event.Skip();
}

void KindReportGrids::QueueRows(wxGrid* grid, RecordList* records, unsigned long count, int kind) {
    const auto queue = [&](unsigned long first, unsigned long end) {
        wxCommandEvent* batch = new wxCommandEvent(wxEVT_SHOW_REPORT, 0);
        batch->SetExtraLong(static_cast<long>(first));
        batch->SetInt(static_cast<int>(end));
        batch->SetClientData(new LoadTaskObj(browser_->GetDevice(), nullptr, grid, records, kind));
        batches_.emplace_back(batch);
    };
    unsigned long first = 0;
    for (; first + kBatch <= count; first += kBatch) {
        queue(first, first + kBatch);
    }
    if (first < count) {
        queue(first, count);
    }
    if (!batches_.empty()) {
        wxWakeUpIdle();
    }
}

void KindReportGrids::OnIdle(wxIdleEvent& event) {
    event.Skip();
    if (batches_.empty()) {
        return;
    }
    // Taken off the queue first: the handler owns the batch's record from here on.
    std::unique_ptr<wxCommandEvent> batch = std::move(batches_.front());
    batches_.pop_front();
    browser_->GetEventHandler()->ProcessEvent(*batch);
    if (!batches_.empty()) {
        event.RequestMore();
    }
}

void KindReportGrids::OnShowReport(wxCommandEvent& event) {
    std::unique_ptr<LoadTaskObj> task(static_cast<LoadTaskObj*>(event.GetClientData()));
    ReportTable* table = task ? TableOf(task->grid) : nullptr;
    if (table == nullptr || task->records == nullptr) {
        return;
    }
    const size_t end =
        std::min(static_cast<size_t>(std::max(event.GetInt(), 0)), task->records->size());
    table->AddRecords(end);
}

void KindReportGrids::OnCellLeftClick(wxGridEvent& event) {
    event.Skip();
    wxGrid* grid = dynamic_cast<wxGrid*>(event.GetEventObject());
    const int row = event.GetRow();
    DhPhotoCheckCellRender* check =
        grid != nullptr ? DhRecoveryKindWindow::CheckCell(grid, row, 0) : nullptr;
    if (check == nullptr) {
        return;
    }
    ReportTable* table = TableOf(grid);
    const int record = table != nullptr ? table->RecordOfRow(row) : -1;
    // The records of the grid on show: the live conversations, or those with the deleted.
    const RecordList* records = browser_->GetCurrentRecords();
    if (records != nullptr && record >= 0 && grid == browser_->GetCurrentGrid() &&
        browser_->GetCurrentKind() == TreeCtrlIcon_Sms &&
        records->size() > static_cast<size_t>(record)) {
        browser_->GetMessageView()->ChangeMessage(static_cast<const Sms*>((*records)[record]), row);
    }
    if (grid == browser_->GetCurrentGrid() && browser_->GetCurrentKind() == TreeCtrlIcon_Note) {
        browser_->ShowNote(row);
    }
    // The cursor also moves by keyboard and when the grid first takes the focus; only a
    // click toggles the mark.
    if (event.GetCol() == 0 && mouseDown_) {
        check->checked = check->checked != 0 ? 0 : 1;
        if (XyGrid* xy = dynamic_cast<XyGrid*>(grid)) {
            xy->RefreshAppointCell(row, 0);
        }
    }
}
