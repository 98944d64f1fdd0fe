/*
 * The content browser's picture grids: as many pictures a row as the grid's width holds
 * (laid out again when the window's size changes), each cell a thumbnail with its name
 * and a check mark, the cells after the last picture empty. A name too long for its cell
 * is shown whole in a tooltip, and a double-click on a picture opens it large. Thumbnails are made
 * by a worker and arrive in batches; a grid whose load Back stopped is completed when it is shown
 * again. GUI thread only; the browser owns this part and outlives every grid it makes.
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
class WXDLLIMPEXP_FWD_CORE wxGridCellRenderer;
class WXDLLIMPEXP_FWD_CORE wxGridEvent;
class WXDLLIMPEXP_FWD_CORE wxMouseEvent;
class WXDLLIMPEXP_FWD_CORE wxString;

class KindPictureGrids {
  public:
    // Width of a picture's column.
    static constexpr int kColumnWidth = 128;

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
    // Pictures with a cell in grid (empty cells not counted).
    static size_t PicturesInGrid(wxGrid* grid);
    // Pictures a row in a grid width pixels wide: at least one.
    static int ColumnsFor(int width);
    // Lays grid out again for its width when that holds another number of pictures a row;
    // every picture keeps its place in list order and its check mark.
    static void Fit(wxGrid* grid);
    // Sets the mark of every picture cell of grid up to the picture index last.
    static void CheckAllOrNot(wxGrid* grid, int last, bool mark);
    // Appends the indices of grid's checked pictures, in list order, up to last.
    static void SetSelectPics(wxGrid* grid, int last, std::vector<int32_t>& selection);

    // The thumbnail loads under way.
    PictureGridLoads& Loads() { return loads_; }
    const PictureGridLoads& Loads() const { return loads_; }

  private:
    static void Init(wxGrid* grid, int columns);
    static void FillCell(wxGrid* grid, size_t index, VqBase* picture);
    // Puts check into grid's cell of picture index, adding the row when it is missing.
    static void PlaceCell(wxGrid* grid, size_t index, wxGridCellRenderer* check);
    void OnImageCheckClick(wxGridEvent& event);
    // Undoes the check the double-click's first click set, and opens the picture large.
    void OnImageDoubleClick(wxGridEvent& event);
    // The whole name of a picture whose name its cell cuts, as the tooltip.
    static void OnMotion(wxGrid* grid, wxMouseEvent& event);

    DhRecoveryKindWindow* browser_;
    PictureGridLoads loads_;
};

#endif
