/*
 * The program's table: a wxGrid with whole-row conveniences. A click below the last row
 * clears the selection, a Control-click (Command on macOS) toggles the clicked row, and one cell
 * can be repainted on its own (a thumbnail that has just arrived). Grids hold up to a few thousand
 * rows (one per backup or per record of a kind).
 */
#ifndef KELVANE_XY_GRID_H
#define KELVANE_XY_GRID_H

#include <wx/grid.h>

class XyGrid : public wxGrid {
  public:
    XyGrid();
    XyGrid(wxWindow* parent, int id, const wxPoint& position = wxDefaultPosition,
           const wxSize& size = wxDefaultSize, long style = wxWANTS_CHARS,
           const wxString& name = wxGridNameStr);

    // wxGrid::Create, then the click handling on the cell area. False when the grid could
    // not be made.
    bool Create(wxWindow* parent, int id, const wxPoint& position = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxWANTS_CHARS,
                const wxString& name = wxGridNameStr);

    // Every row selected on its own as a whole row, in selection order, followed by the
    // rows of every other selected block (top to bottom, blocks in selection order). A
    // row may occur more than once.
    wxArrayInt GetSelectedRows() const;
    // Invalidates exactly one cell so it is repainted at the next paint. False when the
    // cell has no visible extent (hidden row or column, no such cell).
    bool RefreshAppointCell(int row, int col);
    void SetColLabelAndWidth(int col, const wxString& label, int width);
    // Drops the grid's remembered cell attribute: a table that reorders its rows gives a
    // row another record's attributes.
    void ForgetCachedAttributes() { ClearAttrCache(); }

    void OnClearChoice(wxGridEvent& event);
    void OnMouseLeft(wxMouseEvent& event);

  private:
    wxDECLARE_EVENT_TABLE();
};

#endif
