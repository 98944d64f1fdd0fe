/*
 * Column titles and widths of the text grids, from the kind table. Titles stay English
 * there and go through the catalogue whenever labels are applied, so a language switch
 * relabels a grid that already exists.
 */
#include "window/content/kind_report_columns.h"

#include <wx/grid.h>
#include <wx/intl.h>

#include <algorithm>
#include <cstring>

#include "bridge/kind_table.h"
#include "common/string_util.h"

namespace {

// The hidden path column of voice memos carries a placeholder title that is never
// translated.
const char kHiddenTitle[] = ".";
// No visible column is made narrower than this, however many share a narrow grid.
const int kNarrowest = 24;

// The grid columns of a kind that grid has; null (and count 0) for picture kinds and other
// values.
const GridColumn* ColumnsOf(wxGrid* grid, int kind, int* count) {
    const KindDescriptor* descriptor = KindTable::Find(kind);
    *count =
        descriptor != nullptr ? std::min(descriptor->gridColumnCount, grid->GetNumberCols()) : 0;
    return descriptor != nullptr ? descriptor->gridColumns : nullptr;
}

// Runs change over the grid with its header unmapped: each width or title refreshes the
// header from that column's left edge to its right edge, a negative width for a column
// that starts beyond it. Unmapped, the header refreshes nothing; shown again, it is drawn
// whole.
template <class Change>
void WithHeaderHidden(wxGrid* grid, Change change) {
    wxWindow* header = grid->GetGridColLabelWindow();
    const bool headerShown = header != nullptr && header->IsShown();
    if (headerShown) header->Hide();
    grid->BeginBatch();
    change();
    grid->EndBatch();
    if (headerShown) header->Show();
}

}  // namespace

void KindReportColumns::ApplyLabels(wxGrid* grid, int kind) {
    int count = 0;
    const GridColumn* columns = ColumnsOf(grid, kind, &count);
    WithHeaderHidden(grid, [&] {
        for (int col = 0; col < count; ++col) {
            const char* title = columns[col].title;
            grid->SetColLabelValue(col, std::strcmp(title, kHiddenTitle) == 0
                                            ? wxString(kHiddenTitle)
                                            : wxGetTranslation(StringUtil::FromUtf8(title)));
        }
    });
}

void KindReportColumns::ApplyWidths(wxGrid* grid, int kind, int room) {
    int count = 0;
    const GridColumn* columns = ColumnsOf(grid, kind, &count);
    int total = 0;
    int last = -1;
    for (int col = 0; col < count; ++col) {
        total += columns[col].width;
        if (columns[col].width > 0) last = col;
    }
    const double scale = total > 0 && room > 0 ? static_cast<double>(room) / total : 1.0;
    WithHeaderHidden(grid, [&] {
        int used = 0;
        for (int col = 0; col < count; ++col) {
            int width = static_cast<int>(columns[col].width * scale);
            if (columns[col].width > 0) width = std::max(width, kNarrowest);
            // The last visible column takes what rounding left over.
            if (col == last) width = std::max(room - used, kNarrowest);
            grid->SetColSize(col, width);
            used += width;
        }
    });
}
