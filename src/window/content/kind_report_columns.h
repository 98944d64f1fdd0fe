/*
 * The columns of the content browser's text grids, as the kind table declares them: titles
 * (English catalogue texts), widths in pixels and how one record becomes the texts of one
 * row.
 * Used for every batch of rows, so a row is built from its record alone; lists of tens of
 * thousands of records are turned into rows fifty at a time by the caller.
 */
#ifndef KELVANE_KIND_REPORT_COLUMNS_H
#define KELVANE_KIND_REPORT_COLUMNS_H

#include <wx/arrstr.h>

#include <cstddef>

#include "vq_base.h"

class WXDLLIMPEXP_FWD_CORE wxGrid;

class KindReportColumns {
  public:
    KindReportColumns() = delete;

    // True for the kinds shown as rows of texts (0, 1, 2, 4, 5, 6, 7, 8).
    static bool IsReportKind(int kind);
    // Columns of a kind's grid, a hidden one included; 0 for any other kind.
    static int ColumnCount(int kind);
    // Sets every column's translated title and width for the kind. A grid with fewer
    // columns than the kind has gets only the ones it has.
    static void ApplyLabelsAndWidths(wxGrid* grid, int kind);
    // The texts of one row: the running number index + 1, then one text per further
    // column. record must be of the kind's record class; empty for a kind without grid.
    static wxArrayString RowTexts(int kind, const VqBase* record, size_t index);
};

#endif
