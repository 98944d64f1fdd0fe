/*
 * wxGrid keeps every selection as a list of blocks. A block of exactly one row across
 * all columns is what selecting a row makes, so that is what counts as "a whole row"
 * here; anything else (several rows, or part of the columns) counts as a block.
 */
#include "window/base/xy_grid.h"

wxBEGIN_EVENT_TABLE(XyGrid, wxGrid)
    EVT_GRID_CELL_LEFT_CLICK(XyGrid::OnClearChoice)
wxEND_EVENT_TABLE()

XyGrid::XyGrid() {}

XyGrid::XyGrid(wxWindow* parent, int id, const wxPoint& position, const wxSize& size, long style,
               const wxString& name) {
    Create(parent, id, position, size, style, name);
}

bool XyGrid::Create(wxWindow* parent, int id, const wxPoint& position, const wxSize& size,
                    long style, const wxString& name) {
    if (!wxGrid::Create(parent, id, position, size, style, name)) {
        return false;
    }
    GetGridWindow()->Bind(wxEVT_LEFT_DOWN, &XyGrid::OnMouseLeft, this);
    return true;
}

wxArrayInt XyGrid::GetSelectedRows() const {
    const int lastCol = GetNumberCols() - 1;
    const auto isWholeRow = [lastCol](const wxGridBlockCoords& block) {
        return block.GetTopRow() == block.GetBottomRow() && block.GetLeftCol() == 0 &&
               block.GetRightCol() == lastCol;
    };
    wxArrayInt rows;
    const wxGridBlocks blocks = GetSelectedBlocks();
    for (const wxGridBlockCoords& block : blocks) {
        if (isWholeRow(block)) {
            rows.Add(block.GetTopRow());
        }
    }
    for (const wxGridBlockCoords& block : blocks) {
        if (isWholeRow(block)) {
            continue;
        }
        for (int row = block.GetTopRow(); row <= block.GetBottomRow(); ++row) {
            rows.Add(row);
        }
    }
    return rows;
}

bool XyGrid::RefreshAppointCell(int row, int col) {
    if (row < 0 || col < 0 || row >= GetNumberRows() || col >= GetNumberCols()) {
        return false;
    }
    wxRect rect = CellToRect(row, col);
    if (rect.width < 1 || rect.height < 1) {
        return false;
    }
    CalcScrolledPosition(rect.x, rect.y, &rect.x, &rect.y);
    GetGridWindow()->Refresh(true, &rect);
    return true;
}

void XyGrid::SetColLabelAndWidth(int col, const wxString& label, int width) {
    SetColLabelValue(col, label);
    SetColSize(col, width);
}

void XyGrid::OnMouseLeft(wxMouseEvent& event) {
    const wxPoint unscrolled = CalcUnscrolledPosition(event.GetPosition());
    if (YToRow(unscrolled.y) == wxNOT_FOUND) {
        ClearSelection();
    }
    event.Skip();
}

void XyGrid::OnClearChoice(wxGridEvent& event) {
    if (!event.CmdDown()) {
        event.Skip();
        return;
    }
    const int row = event.GetRow();
    if (IsInSelection(row, event.GetCol())) {
        DeselectRow(row);
        ForceRefresh();
    } else {
        SelectRow(row, true);
    }
}
