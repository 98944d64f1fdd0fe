/*
 * Column titles and widths of the text grids, from the kind table. Titles stay English
 * there and go through the catalogue whenever labels are applied, so a language switch
 * relabels a grid that already exists.
 */
#include "window/content/kind_report_columns.h"

#include <wx/dcclient.h>
#include <wx/grid.h>
#include <wx/intl.h>

#include <algorithm>
#include <cstring>

#include "bridge/kind_table.h"
#include "common/string_util.h"
#include "window/content/report_table.h"

namespace {

// The hidden path column of voice memos carries a placeholder title that is never
// translated.
const char kHiddenTitle[] = ".";
// No visible column is made narrower than this, however many share a narrow grid.
const int kNarrowest = 24;
// How many records a column's widest text is looked for in (the first ones).
const size_t kSample = 200;
// A text up to this wide is kept whole; wider ones share what the others leave.
const int kWholeText = 240;
const int kCellPadding = 12;
const int kTitlePadding = 20;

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
        // The one column a grid may have beyond the kind's: where deleted items were found.
        if (grid->GetNumberCols() > count && count > 0) grid->SetColLabelValue(count, _("Deleted"));
    });
}

void KindReportColumns::ApplyWidths(wxGrid* grid, int kind, int room) {
    int count = 0;
    const GridColumn* columns = ColumnsOf(grid, kind, &count);
    // The columns a grid has beyond the kind's (where deleted items were found) keep
    // their widths, and the kind's share what they leave.
    for (int col = count; col < grid->GetNumberCols(); ++col) room -= grid->GetColSize(col);
    const std::vector<int> widths = FittedWidths(grid, columns, count, room);
    WithHeaderHidden(grid, [&] {
        for (int col = 0; col < count; ++col) grid->SetColSize(col, widths[col]);
    });
}

std::vector<int> KindReportColumns::FittedWidths(wxGrid* grid, const GridColumn* columns, int count,
                                                 int room) {
    ReportTable* table = dynamic_cast<ReportTable*>(grid->GetTable());
    wxClientDC dc(grid->GetGridWindow());
    dc.SetFont(grid->GetDefaultCellFont());
    wxClientDC header(grid);
    header.SetFont(grid->GetLabelFont());
    // A column's need: its widest text, kept whole when short (dates, numbers, names);
    // an empty column only its title.
    std::vector<int> widths(count, 0);
    std::vector<bool> flexible(count, false);
    int fixed = 0;
    int flexibleShare = 0;
    for (int col = 0; col < count; ++col) {
        if (columns[col].width <= 0) continue;
        const int text = table != nullptr && col > 0 ? table->WidestText(col, dc, kSample) : -1;
        const int title = header.GetTextExtent(grid->GetColLabelValue(col)).x + kTitlePadding;
        if (col == 0) {
            // The check mark and the running number.
            widths[col] = columns[col].width;
        } else if (text == 0) {
            widths[col] = std::max(title, kNarrowest);
        } else if (text > 0 && text + kCellPadding <= kWholeText) {
            widths[col] = std::max({text + kCellPadding, title, kNarrowest});
        } else {
            flexible[col] = true;
            flexibleShare += columns[col].width;
            continue;
        }
        fixed += widths[col];
    }
    // The long texts share the rest in the kind table's proportions; without any, the
    // columns of text share it in proportion to their widths.
    const int rest = std::max(0, room - fixed);
    const int textWidths = fixed - (count > 0 ? widths[0] : 0);
    int last = -1;
    for (int col = 0; col < count; ++col) {
        if (columns[col].width <= 0) continue;
        last = col;
        if (flexibleShare > 0 && flexible[col]) {
            widths[col] = std::max(kNarrowest, rest * columns[col].width / flexibleShare);
        } else if (flexibleShare == 0 && col > 0 && textWidths > 0) {
            widths[col] += rest * widths[col] / textWidths;
        }
    }
    if (fixed > room && textWidths > 0) {
        // Too little room for the short texts whole: they share it in proportion, cut
        // with an ellipsis and a tooltip, rather than a sideways scroll bar.
        const int share = std::max(0, room - widths[0]);
        for (int col = 1; col < count; ++col) {
            if (widths[col] > 0)
                widths[col] = std::max(kNarrowest, widths[col] * share / textWidths);
        }
    }
    int used = 0;
    for (int col = 0; col < count; ++col) used += widths[col];
    // What rounding left over goes to the last visible column.
    if (last >= 0 && used < room) widths[last] += room - used;
    return widths;
}
