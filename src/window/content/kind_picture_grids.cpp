#include "window/content/kind_picture_grids.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>
#include <memory>

#include "bridge/dh_thread_event.h"
#include "bridge/domain_quarn.h"
#include "bridge/load_task_obj.h"
#include "bridge/photo.h"
#include "bridge/task_thread.h"
#include "bridge/thumbnail_task.h"
#include "common/image_util.h"
#include "window/base/dh_photo_check_cell_render.h"
#include "window/base/text_wrap.h"
#include "window/base/xy_grid.h"
#include "window/content/dh_recovery_kind_window.h"

namespace {

const int kRowHeight = 140;
const int kRowLabelWidth = 32;
const int kCheckX = 2;
const int kCheckY = 120;

}  // namespace

KindPictureGrids::KindPictureGrids(DhRecoveryKindWindow* browser) : browser_(browser) {}

wxGrid* KindPictureGrids::Create(const wxRect& place) {
    XyGrid* grid = new XyGrid(browser_, wxID_ANY, place.GetPosition(), place.GetSize(),
                              wxWANTS_CHARS, wxGridNameStr);
    Init(grid, ColumnsFor(place.width));
    grid->Bind(wxEVT_GRID_CELL_LEFT_CLICK, &KindPictureGrids::OnImageCheckClick, this);
    grid->Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &KindPictureGrids::OnImageDoubleClick, this);
    grid->GetGridWindow()->Bind(wxEVT_MOTION,
                                [grid](wxMouseEvent& event) { OnMotion(grid, event); });
    return grid;
}

void KindPictureGrids::Init(wxGrid* grid, int columns) {
    grid->CreateGrid(0, 0, wxGrid::wxGridSelectCells);
    grid->EnableGridLines(true);
    grid->SetRowLabelSize(kRowLabelWidth);
    grid->SetDefaultRowSize(kRowHeight);
    grid->SetDefaultColSize(kColumnWidth);
    grid->SetScrollLineX(1);
    grid->SetLabelFont(
        wxFont(9, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Arial"));
    grid->SetSelectionMode(wxGrid::wxGridSelectCells);
    grid->EnableEditing(false);
    grid->SetCellHighlightPenWidth(0);
    // Every cell is read-only, and read-only cells have a pen of their own.
    grid->SetCellHighlightROPenWidth(0);
    grid->EnableDragGridSize(false);
    grid->UseNativeColHeader(true);
    grid->AppendCols(columns);
    grid->SetColLabelAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    grid->SetColLabelSize(0);
    grid->SetSelectionBackground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
}

int KindPictureGrids::ColumnsFor(int width) {
    // The vertical scroll bar is counted as always there, so that a grid that grows one
    // does not lose a column to it.
    const int room = width - kRowLabelWidth - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X) - 2;
    return std::max(1, room / kColumnWidth);
}

size_t KindPictureGrids::PicturesInGrid(wxGrid* grid) {
    const int rows = grid->GetNumberRows();
    const int columns = grid->GetNumberCols();
    if (rows == 0 || columns == 0) {
        return 0;
    }
    size_t pictures = static_cast<size_t>(rows - 1) * columns;
    for (int col = 0; col < columns; ++col) {
        if (DhRecoveryKindWindow::CheckCell(grid, rows - 1, col) != nullptr) {
            ++pictures;
        }
    }
    return pictures;
}

void KindPictureGrids::Fit(wxGrid* grid) {
    const int columns = ColumnsFor(grid->GetSize().GetWidth());
    const int before = grid->GetNumberCols();
    if (columns == before) return;
    const size_t pictures = PicturesInGrid(grid);
    // The cells' renderers carry the thumbnails and the marks; each keeps the reference
    // taken here until its new cell takes it over.
    std::vector<wxGridCellRenderer*> cells;
    cells.reserve(pictures);
    for (size_t i = 0; i < pictures; ++i) {
        cells.push_back(
            grid->GetCellRenderer(static_cast<int>(i / before), static_cast<int>(i % before)));
    }
    wxGridUpdateLocker lock(grid);
    if (grid->GetNumberRows() > 0) grid->DeleteRows(0, grid->GetNumberRows());
    if (columns > before) {
        grid->AppendCols(columns - before);
    } else {
        grid->DeleteCols(columns, before - columns);
    }
    for (size_t i = 0; i < cells.size(); ++i) PlaceCell(grid, i, cells[i]);
}

void KindPictureGrids::AddImageData(RecordList* pictures, wxGrid* grid) {
    const size_t shown = PicturesInGrid(grid);
    if (!pictures->empty() && shown >= pictures->size()) {
        return;
    }
    if (loads_.IsRunning(grid)) {
        loads_.ResumeWhenDone(grid);
        return;
    }
    const bool allMade =
        !pictures->empty() && std::all_of(pictures->begin(), pictures->end(), [](VqBase* p) {
            return static_cast<Photo*>(p)->thumbnail != nullptr;
        });
    if (shown == 0 && allMade) {
        DhThreadEvent batch(wxEVT_THREAD, kThumbnailBatchEventId,
                            new LoadTaskObj(browser_->GetDevice(), nullptr, grid, pictures, -1));
        batch.SetString(wxString::Format("%d:%d", 0, static_cast<int>(pictures->size()) - 1));
        browser_->OnLoadImageShowEvent(batch);
        return;
    }
    // Counted as pending, but Back stays as it is: pressing it stops the load.
    browser_->AddCount();
    std::shared_ptr<std::atomic<bool>> stop = loads_.Start(grid, pictures->size() - shown);
    (new TaskThread(new ThumbnailTask(browser_->GetEventHandler(), grid, pictures, shown, stop),
                    DomainQuarn::LoadImageShow, nullptr, nullptr))
        ->Execute();
}

void KindPictureGrids::FillCell(wxGrid* grid, size_t index, VqBase* picture) {
    Photo* photo = static_cast<Photo*>(picture);
    DhPhotoCheckCellRender* check = new DhPhotoCheckCellRender();
    check->centred = false;
    check->checkX = kCheckX;
    check->checkY = kCheckY;
    check->bitmap = photo->thumbnail.get();
    // The theme's mark, loaded once for every deleted picture of the run.
    static const wxBitmap deletedMark =
        ImageUtil::GetBitmapResource("image/content/deleted.png", wxBITMAP_TYPE_PNG);
    check->mark = photo->deleted ? &deletedMark : nullptr;
    check->text = photo->fileName;
    check->checked = 0;
    PlaceCell(grid, index, check);
}

void KindPictureGrids::PlaceCell(wxGrid* grid, size_t index, wxGridCellRenderer* check) {
    const int columns = grid->GetNumberCols();
    const int row = static_cast<int>(index / columns);
    const int col = static_cast<int>(index % columns);
    if (row >= grid->GetNumberRows()) grid->AppendRows(row + 1 - grid->GetNumberRows());
    grid->SetReadOnly(row, col);
    grid->SetCellRenderer(row, col, check);
    grid->SetCellValue(row, col, " ");
}

bool KindPictureGrids::AddBatch(const LoadTaskObj* batch, const wxString& range) {
    if (batch == nullptr || batch->grid == nullptr || batch->records == nullptr) {
        return false;
    }
    long first = 0;
    long last = -1;
    if (!range.BeforeFirst(':').ToLong(&first) || !range.AfterFirst(':').ToLong(&last) ||
        first < 0) {
        return false;
    }
    last = std::min(last, static_cast<long>(batch->records->size()) - 1);
    if (last < first) {
        return false;
    }
    wxGrid* grid = batch->grid;
    const RecordList& pictures = *batch->records;
    loads_.AddDone(grid, static_cast<size_t>(last - first + 1));
    wxGridUpdateLocker lock(grid);
    for (; first <= last; ++first) {
        FillCell(grid, static_cast<size_t>(first), pictures[first]);
    }
    return true;
}

void KindPictureGrids::OnImageCheckClick(wxGridEvent& event) {
    wxGrid* grid = dynamic_cast<wxGrid*>(event.GetEventObject());
    DhPhotoCheckCellRender* check =
        grid != nullptr ? DhRecoveryKindWindow::CheckCell(grid, event.GetRow(), event.GetCol())
                        : nullptr;
    if (check == nullptr) {
        event.Skip();
        return;
    }
    check->checked = check->checked != 0 ? 0 : 1;
    if (XyGrid* xy = dynamic_cast<XyGrid*>(grid)) {
        xy->RefreshAppointCell(event.GetRow(), event.GetCol());
    }
}

void KindPictureGrids::OnImageDoubleClick(wxGridEvent& event) {
    wxGrid* grid = dynamic_cast<wxGrid*>(event.GetEventObject());
    if (grid == nullptr ||
        DhRecoveryKindWindow::CheckCell(grid, event.GetRow(), event.GetCol()) == nullptr) {
        event.Skip();
        return;
    }
    // The first click of the two toggled the mark; a double-click leaves it as it was.
    OnImageCheckClick(event);
    browser_->OpenPicture(static_cast<size_t>(event.GetRow()) * grid->GetNumberCols() +
                          event.GetCol());
}

void KindPictureGrids::OnMotion(wxGrid* grid, wxMouseEvent& event) {
    event.Skip();
    const wxGridCellCoords cell = grid->XYToCell(grid->CalcUnscrolledPosition(event.GetPosition()));
    const DhPhotoCheckCellRender* check =
        DhRecoveryKindWindow::CheckCell(grid, cell.GetRow(), cell.GetCol());
    wxWindow* window = grid->GetGridWindow();
    wxString tip;
    if (check != nullptr) {
        wxClientDC dc(window);
        dc.SetFont(grid->GetDefaultCellFont());
        const int room = check->TextRoom(window, grid->GetColSize(cell.GetCol()));
        if (TextWrap::Shorten(check->text, dc, room) != check->text) {
            tip = check->text;
        }
    }
    if (tip.empty()) {
        if (!window->GetToolTipText().empty()) window->UnsetToolTip();
    } else if (window->GetToolTipText() != tip) {
        window->SetToolTip(tip);
    }
}

void KindPictureGrids::CheckAllOrNot(wxGrid* grid, int last, bool mark) {
    const int columns = grid->GetNumberCols();
    for (int index = 0; columns > 0 && index <= last; ++index) {
        if (DhPhotoCheckCellRender* check =
                DhRecoveryKindWindow::CheckCell(grid, index / columns, index % columns)) {
            check->checked = mark ? 1 : 0;
        }
    }
}

void KindPictureGrids::SetSelectPics(wxGrid* grid, int last, std::vector<int32_t>& selection) {
    const int columns = grid->GetNumberCols();
    for (int index = 0; columns > 0 && index <= last; ++index) {
        const DhPhotoCheckCellRender* check =
            DhRecoveryKindWindow::CheckCell(grid, index / columns, index % columns);
        if (check != nullptr && check->checked != 0) selection.push_back(index);
    }
}
