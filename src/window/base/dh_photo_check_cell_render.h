/*
 * Check-box cell of the content grids. In text mode (centred) it draws a check box
 * vertically centred in the cell and a text right of it; in picture mode a thumbnail,
 * a check box at a fixed offset, the file name and, when checked, a thin blue frame.
 * The screens set the public fields directly and invert `checked` on a click. One
 * renderer per cell; the grid owns it once set.
 */
#ifndef KELVANE_DH_PHOTO_CHECK_CELL_RENDER_H
#define KELVANE_DH_PHOTO_CHECK_CELL_RENDER_H

#include <wx/grid.h>

#include <cstdint>

class DhPhotoCheckCellRender : public wxGridCellRenderer {
  public:
    DhPhotoCheckCellRender();

    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    // The native check box size, measured once per run.
    wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override;
    // A renderer with the default field values (nothing is copied).
    wxGridCellRenderer* Clone() const override;
    // Pixels the text may take in a cell cellWidth wide, right of the check box.
    int TextRoom(wxWindow* window, int cellWidth) const;

    wxBitmap* bitmap;  // thumbnail drawn at (6, 6) in the cell; not owned, may be null
    // Picture mode: drawn on the thumbnail's top right corner (a deleted picture's mark);
    // not owned, may be null.
    const wxBitmap* mark = nullptr;
    wxString text;    // drawn right of the check box, its end replaced by an ellipsis
                      // when it does not fit; nothing when empty
    int32_t checkX;   // check box offset from the cell's left edge
    int32_t checkY;   // check box offset from the cell's top edge in picture mode
    bool centred;     // text mode: check box vertically centred, no frame
    int32_t checked;  // 0 unchecked, anything else checked

  private:
    static wxSize CheckMarkSize(wxWindow* window);

    static wxSize ms_sizeCheckMark;
};

#endif
