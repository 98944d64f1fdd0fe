/*
 * The content browser's picture grids: five pictures a row, each cell a thumbnail with its
 * name and a check mark, the last row filled up with filler cells. Thumbnails are made by
 * a worker and arrive in batches; a grid whose load Back stopped is completed when it is
 * shown again. GUI thread only; the browser owns this part and outlives every grid it
 * makes.
 */
#ifndef KELVANE_KIND_PICTURE_GRIDS_H
#define KELVANE_KIND_PICTURE_GRIDS_H

#include <wx/gdicmn.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/vq_base.h"
#include "bridge/record_list.h"
#include "window/content/picture_grid_loads.h"

class DhRecoveryKindWindow;
class LoadTaskObj;
class WXDLLIMPEXP_FWD_CORE wxGrid;
class WXDLLIMPEXP_FWD_CORE wxGridEvent;
class WXDLLIMPEXP_FWD_CORE wxString;

class KindPictureGrids {
  public:
    static constexpr int kPicturesPerRow = 5;

    // browser: the grids' parent, the handler the thumbnail events go to.
    explicit KindPictureGrids(DhRecoveryKindWindow* browser);
    KindPictureGrids(const KindPictureGrids&) = delete;
    KindPictureGrids& operator=(const KindPictureGrids&) = delete;

    // A new, empty grid at place.
    wxGrid* Create(const wxRect& place);
    // Fills grid at once when the pictures already have thumbnails, else starts the
    // thumbnail load on a worker for the pictures the grid does not show yet (all of them
    // the first time; the rest when an earlier load was stopped by Back). A grid already
    // complete is left as it is.
    void AddImageData(RecordList* pictures, wxGrid* grid);
    // Appends the cells of the batch's pictures range ("first:last") to its grid. False
    // when the batch names no grid, no pictures or no range among them.
    bool AddBatch(const LoadTaskObj* batch, const wxString& range);
    // Pictures with a cell in grid (filler cells not counted).
    static size_t PicturesInGrid(wxGrid* grid);
    // Sets the mark of every picture cell (r * 5 + c <= last) of grid's first rows rows.
    static void CheckAllOrNot(wxGrid* grid, int rows, int last, bool mark);
    // Appends the indices of grid's checked picture cells, row-major, up to last.
    static void SetSelectPics(wxGrid* grid, int rows, int last, std::vector<int32_t>& selection);

    // The thumbnail loads under way.
    PictureGridLoads& Loads() { return loads_; }
    const PictureGridLoads& Loads() const { return loads_; }

  private:
    static void Init(wxGrid* grid);
    static void FillCell(wxGrid* grid, int row, int col, VqBase* picture);
    void OnImageCheckClick(wxGridEvent& event);

    DhRecoveryKindWindow* browser_;
    PictureGridLoads loads_;
};

#endif
