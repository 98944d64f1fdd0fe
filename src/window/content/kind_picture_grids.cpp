#include "window/content/kind_picture_grids.h"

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
#include "window/base/xy_grid.h"
#include "window/content/dh_recovery_kind_window.h"

namespace {

const char kFiller[] = "--";
const int kColumnWidth = 112;
const int kRowHeight = 140;
const int kRowLabelWidth = 32;
const int kCheckX = 2;
const int kCheckY = 120;

}  // namespace

KindPictureGrids::KindPictureGrids(DhRecoveryKindWindow* browser) : browser_(browser) {}

wxGrid* KindPictureGrids::Create(const wxRect& place) {
    XyGrid* grid = new XyGrid(browser_, wxID_ANY, place.GetPosition(), place.GetSize(),
                              wxWANTS_CHARS, wxGridNameStr);
    Init(grid);
    grid->Bind(wxEVT_GRID_CELL_LEFT_CLICK, &KindPictureGrids::OnImageCheckClick, this);
    return grid;
}

void KindPictureGrids::Init(wxGrid* grid) {
    grid->CreateGrid(0, 0, wxGrid::wxGridSelectCells);
    grid->EnableGridLines(true);
    grid->SetRowLabelSize(kRowLabelWidth);
    grid->SetDefaultRowSize(kRowHeight);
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
    grid->AppendCols(kPicturesPerRow);
    for (int col = 0; col < kPicturesPerRow; ++col) {
        grid->SetColLabelValue(col, ".");
        grid->SetColSize(col, kColumnWidth);
    }
    grid->SetColLabelAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    grid->SetColLabelSize(0);
    grid->SetSelectionBackground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
}

size_t KindPictureGrids::PicturesInGrid(wxGrid* grid) {
    const int rows = grid->GetNumberRows();
    if (rows == 0) {
        return 0;
    }
    size_t pictures = static_cast<size_t>(rows - 1) * kPicturesPerRow;
    for (int col = 0; col < kPicturesPerRow && col < grid->GetNumberCols(); ++col) {
        if (grid->GetCellValue(rows - 1, col) != kFiller) {
            ++pictures;
        }
    }
    return pictures;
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

void KindPictureGrids::FillCell(wxGrid* grid, int row, int col, VqBase* picture) {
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
    const long left = (last - first + 1) % kPicturesPerRow;
    wxGridUpdateLocker lock(grid);
    for (; first <= last - left; first += kPicturesPerRow) {
        const int row = grid->GetNumberRows();
        grid->AppendRows(1);
        for (int col = 0; col < kPicturesPerRow; ++col) {
            FillCell(grid, row, col, pictures[first + col]);
        }
    }
    if (left > 0) {
        const int row = grid->GetNumberRows();
        grid->AppendRows(1);
        for (int col = 0; col < kPicturesPerRow; ++col) {
            if (col < left) {
                FillCell(grid, row, col, pictures[first + col]);
            } else {
                grid->SetReadOnly(row, col);
                grid->SetCellValue(row, col, kFiller);
            }
        }
    }
    return true;
}

void KindPictureGrids::OnImageCheckClick(wxGridEvent& event) {
    wxGrid* grid = dynamic_cast<wxGrid*>(event.GetEventObject());
    if (grid == nullptr || grid->GetCellValue(event.GetRow(), event.GetCol()) == kFiller) {
        event.Skip();
        return;
    }
    if (DhPhotoCheckCellRender* check =
            DhRecoveryKindWindow::CheckCell(grid, event.GetRow(), event.GetCol())) {
        check->checked = check->checked != 0 ? 0 : 1;
        if (XyGrid* xy = dynamic_cast<XyGrid*>(grid)) {
            xy->RefreshAppointCell(event.GetRow(), event.GetCol());
        }
    }
}

void KindPictureGrids::CheckAllOrNot(wxGrid* grid, int rows, int last, bool mark) {
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < kPicturesPerRow && row * kPicturesPerRow + col <= last; ++col) {
            if (DhPhotoCheckCellRender* check = DhRecoveryKindWindow::CheckCell(grid, row, col)) {
                check->checked = mark ? 1 : 0;
            }
        }
    }
}

void KindPictureGrids::SetSelectPics(wxGrid* grid, int rows, int last,
                                     std::vector<int32_t>& selection) {
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < kPicturesPerRow && row * kPicturesPerRow + col <= last; ++col) {
            const DhPhotoCheckCellRender* check = DhRecoveryKindWindow::CheckCell(grid, row, col);
            if (check != nullptr && check->checked != 0) {
                selection.push_back(row * kPicturesPerRow + col);
            }
        }
    }
}
