/*
 * The columns of the content browser's text grids, as the kind table declares them:
 * titles (English catalogue texts, translated whenever they are applied) and widths in
 * proportion to each other, stretched to the room the grid has.
 */
#ifndef KELVANE_KIND_REPORT_COLUMNS_H
#define KELVANE_KIND_REPORT_COLUMNS_H

#include <wx/defs.h>

class WXDLLIMPEXP_FWD_CORE wxGrid;

class KindReportColumns {
  public:
    KindReportColumns() = delete;

    // Sets every column's translated title for the kind. A grid with fewer columns than
    // the kind has gets only the ones it has.
    static void ApplyLabels(wxGrid* grid, int kind);
    // Gives the kind's columns widths in the kind table's proportions that add up to
    // room pixels; a hidden column stays 0 wide.
    static void ApplyWidths(wxGrid* grid, int kind, int room);
};

#endif
