/*
 * The "Deleted" cell of a deleted item's row in the text grids: the theme's waste-bin mark
 * in front of the cell's text (where the item was found), in the cell's own colours. One
 * renderer serves every such cell of a grid; it holds the mark, loaded once.
 */
#ifndef KELVANE_DELETED_CELL_RENDERER_H
#define KELVANE_DELETED_CELL_RENDERER_H

#include <wx/bitmap.h>
#include <wx/grid.h>

class DeletedCellRenderer : public wxGridCellStringRenderer {
  public:
    // The mark's gap on either side.
    static constexpr int kGap = 4;

    // Loads the mark from the theme archive (a missing one ends the program).
    DeletedCellRenderer();
    explicit DeletedCellRenderer(const wxBitmap& mark) : mark_(mark) {}

    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override;
    wxGridCellRenderer* Clone() const override { return new DeletedCellRenderer(mark_); }

    const wxBitmap& GetMark() const { return mark_; }

  private:
    wxBitmap mark_;
};

#endif
