/*
 * The columns of the content browser's text grids, as the kind table declares them:
 * titles (English catalogue texts, translated whenever they are applied) and widths in
 * proportion to each other, stretched to the room the grid has.
 */
#ifndef KELVANE_KIND_REPORT_COLUMNS_H
#define KELVANE_KIND_REPORT_COLUMNS_H

#include <wx/defs.h>

#include <vector>

class WXDLLIMPEXP_FWD_CORE wxGrid;
struct GridColumn;

class KindReportColumns {
  public:
    KindReportColumns() = delete;

    // Sets every column's translated title for the kind, and "Deleted" on the column of a
    // grid with deleted items after them. A grid with fewer columns than the kind has gets
    // only the ones it has.
    static void ApplyLabels(wxGrid* grid, int kind);
    // Gives the kind's columns widths that add up to room pixels (more when the short
    // texts alone need more): a column of short texts (dates, numbers, names) as wide as
    // its widest text, an empty one as wide as its title, and the columns of long texts
    // the rest in the kind table's proportions. A hidden column stays 0 wide; columns the
    // grid has beyond the kind's keep their widths, taken from room first.
    static void ApplyWidths(wxGrid* grid, int kind, int room);

  private:
    static std::vector<int> FittedWidths(wxGrid* grid, const GridColumn* columns, int count,
                                         int room);
};

#endif
