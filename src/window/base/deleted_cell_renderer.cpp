#include "window/base/deleted_cell_renderer.h"

#include <wx/dc.h>

#include <algorithm>

#include "common/image_util.h"

DeletedCellRenderer::DeletedCellRenderer()
    : mark_(ImageUtil::GetBitmapResource("image/content/deleted.png", wxBITMAP_TYPE_PNG)) {}

void DeletedCellRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect,
                               int row, int col, bool isSelected) {
    // The background and borders as every cell has them, then the mark and the text.
    wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
    wxDCClipper clip(dc, rect);
    dc.DrawBitmap(mark_, rect.x + kGap, rect.y + (rect.height - mark_.GetHeight()) / 2, true);
    SetTextColoursAndFont(grid, attr, dc, isSelected);
    const wxString text = grid.GetCellValue(row, col);
    const wxSize extent = dc.GetTextExtent(text);
    dc.DrawText(text, rect.x + mark_.GetWidth() + 2 * kGap, rect.y + (rect.height - extent.y) / 2);
}

wxSize DeletedCellRenderer::GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row,
                                        int col) {
    const wxSize text = wxGridCellStringRenderer::GetBestSize(grid, attr, dc, row, col);
    return wxSize(text.x + mark_.GetWidth() + 2 * kGap, std::max(text.y, mark_.GetHeight()));
}
