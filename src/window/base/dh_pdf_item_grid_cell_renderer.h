/*
 * First-column renderer of the backup list: a small status picture (lock for a plain
 * backup, delete for a password-protected one) in front of the device name. One
 * renderer per row; the grid owns it once set.
 */
#ifndef KELVANE_DH_PDF_ITEM_GRID_CELL_RENDERER_H
#define KELVANE_DH_PDF_ITEM_GRID_CELL_RENDERER_H

#include <wx/grid.h>

#include <memory>

class DhPdfItemGridCellRenderer : public wxGridCellStringRenderer {
  public:
    // Item types.
    static constexpr int kLock = 0;
    static constexpr int kDelete = 1;

    // Loads both pictures from the theme archive (a missing one ends the program).
    DhPdfItemGridCellRenderer();

    // kDelete draws the delete picture, kLock the lock picture, anything else none.
    void SetItemType(int type) { itemType_ = type; }
    void SetItemText(const wxString& text) { itemText_ = text; }
    int GetItemType() const { return itemType_; }
    const wxString& GetItemText() const { return itemText_; }

    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxGridCellRenderer* Clone() const override;

  private:
    int itemType_;
    std::unique_ptr<wxBitmap> lockBitmap_;
    std::unique_ptr<wxBitmap> deleteBitmap_;
    wxString itemText_;
};

#endif
