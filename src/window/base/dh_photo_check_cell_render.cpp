/*
 * Check cells of the content grids; a picture grid draws one per picture (thousands on a
 * large camera roll), so the native check box size is measured once per run. A text
 * wider than the room right of the check box (a long file name in a 128-pixel picture
 * column) is cut at its end with an ellipsis instead of a glyph cut at the cell's edge; it
 * reads from its start like every other name, and the grid shows it whole as a tooltip.
 */
#include "window/base/dh_photo_check_cell_render.h"

#include <wx/dc.h>
#include <wx/pen.h>
#include <wx/renderer.h>

#include <algorithm>

#include "window/base/text_wrap.h"

wxSize DhPhotoCheckCellRender::ms_sizeCheckMark;

namespace {

// Gap between the check box and the text, and the least left free at the cell's right
// edge so that a shortened text never touches the grid line.
const int kTextGap = 4;
const int kTextRightMargin = 2;

}  // namespace

DhPhotoCheckCellRender::DhPhotoCheckCellRender()
    : bitmap(nullptr), checkX(2), checkY(120), centred(false), checked(0) {}

wxSize DhPhotoCheckCellRender::CheckMarkSize(wxWindow* window) {
    if (ms_sizeCheckMark.GetWidth() <= 0) {
        ms_sizeCheckMark = wxRendererNative::Get().GetCheckBoxSize(window);
    }
    return ms_sizeCheckMark;
}

void DhPhotoCheckCellRender::Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect,
                                  int row, int col, bool isSelected) {
    wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);

    const wxSize box = CheckMarkSize(grid.GetGridWindow());
    const int boxY = rect.y + (centred ? (rect.height - box.GetHeight()) / 2 : checkY);
    const wxRect boxRect(rect.x + checkX, boxY, box.GetWidth(), box.GetHeight());
    int flags = 0;
    if (checked != 0) {
        flags = wxCONTROL_CHECKED;
        if (!centred) {
            dc.SetPen(wxPen(*wxBLUE, 1, wxPENSTYLE_SOLID));
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(rect.x + 1, rect.y + 1, rect.width - 2, rect.height - 2);
        }
    }
    wxRendererNative::Get().DrawCheckBox(grid.GetGridWindow(), dc, boxRect, flags);
    if (bitmap != nullptr && bitmap->IsOk()) {
        dc.DrawBitmap(*bitmap, rect.x + 6, rect.y + 6, false);
    }
    if (mark != nullptr && mark->IsOk() && !centred) {
        const int right = bitmap != nullptr && bitmap->IsOk() ? rect.x + 6 + bitmap->GetWidth()
                                                              : rect.x + rect.width - 6;
        dc.DrawBitmap(*mark, right - mark->GetWidth() - 2, rect.y + 8, true);
    }
    if (!text.empty()) {
        wxDCClipper clip(dc, rect);
        dc.SetFont(attr.GetFont());
        dc.SetTextForeground(isSelected ? grid.GetSelectionForeground() : attr.GetTextColour());
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        const int textX = boxRect.x + boxRect.width + kTextGap;
        dc.DrawText(TextWrap::Shorten(text, dc, TextRoom(grid.GetGridWindow(), rect.width)), textX,
                    boxRect.y);
    }
}

wxSize DhPhotoCheckCellRender::GetBestSize(wxGrid& grid, wxGridCellAttr&, wxDC&, int, int) {
    return CheckMarkSize(grid.GetGridWindow());
}

int DhPhotoCheckCellRender::TextRoom(wxWindow* window, int cellWidth) const {
    return std::max(
        0, cellWidth - kTextRightMargin - checkX - CheckMarkSize(window).GetWidth() - kTextGap);
}

wxGridCellRenderer* DhPhotoCheckCellRender::Clone() const {
    return new DhPhotoCheckCellRender;
}
