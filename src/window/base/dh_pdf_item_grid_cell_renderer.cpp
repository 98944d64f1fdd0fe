/*
 * Both pictures are expected to be the same size: the text starts after the delete
 * picture's width whichever picture is drawn, so names line up across rows.
 */
#include "window/base/dh_pdf_item_grid_cell_renderer.h"

#include <wx/dc.h>

#include "common/image_util.h"
#include "window/base/text_wrap.h"

DhPdfItemGridCellRenderer::DhPdfItemGridCellRenderer()
    : itemType_(-1),
      lockBitmap_(ImageUtil::GetBitmapResourceP("image/base/lock.png", wxBITMAP_TYPE_PNG)),
      deleteBitmap_(ImageUtil::GetBitmapResourceP("image/base/delete.png", wxBITMAP_TYPE_PNG)) {}

void DhPdfItemGridCellRenderer::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc,
                                     const wxRect& rect, int row, int col, bool isSelected) {
    wxGridCellStringRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);

    const int pictureWidth = deleteBitmap_->GetWidth();
    const int pictureHeight = deleteBitmap_->GetHeight();
    const wxBitmap* picture = nullptr;
    if (itemType_ == kDelete) {
        picture = deleteBitmap_.get();
    } else if (itemType_ == kLock) {
        picture = lockBitmap_.get();
    }
    if (picture != nullptr) {
        dc.DrawBitmap(*picture, rect.x + 4, rect.y + (rect.height - pictureHeight) / 2, true);
    }
    if (itemText_.empty()) {
        return;
    }
    SetTextColoursAndFont(grid, attr, dc, isSelected);
    const int textX = rect.x + pictureWidth + 8;
    // A text wider than its room ends in an ellipsis instead of a glyph cut at the edge.
    const wxString shown = TextWrap::Shorten(itemText_, dc, rect.GetRight() - 2 - textX);
    const int textHeight = dc.GetTextExtent(shown.empty() ? wxString("X") : shown).GetHeight();
    wxDCClipper clip(dc, rect);
    dc.DrawText(shown, textX, rect.y + (rect.height - textHeight) / 2);
}

wxGridCellRenderer* DhPdfItemGridCellRenderer::Clone() const {
    DhPdfItemGridCellRenderer* copy = new DhPdfItemGridCellRenderer;
    copy->itemType_ = itemType_;
    copy->itemText_ = itemText_;
    return copy;
}
