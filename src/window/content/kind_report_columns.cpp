/*
 * Column labels and row texts of the text grids, from the kind table. Titles stay English
 * there and go through the catalogue whenever labels are applied, so a language switch followed by
 * a new selection relabels a grid that already exists.
 */
#include "window/content/kind_report_columns.h"

#include <wx/grid.h>
#include <wx/intl.h>

#include <algorithm>
#include <cstring>

#include "bridge/kind_table.h"

namespace {

// The hidden path column of voice memos carries a placeholder title that is never
// translated.
const char kHiddenTitle[] = ".";

// The grid columns of a kind; null (and count 0) for picture kinds and other values.
const GridColumn* ColumnsOf(int kind, int* count) {
    const KindDescriptor* descriptor = KindTable::Find(kind);
    *count = descriptor != nullptr ? descriptor->gridColumnCount : 0;
    return descriptor != nullptr ? descriptor->gridColumns : nullptr;
}

}  // namespace

bool KindReportColumns::IsReportKind(int kind) {
    return ColumnCount(kind) > 0;
}

int KindReportColumns::ColumnCount(int kind) {
    int count = 0;
    ColumnsOf(kind, &count);
    return count;
}

void KindReportColumns::ApplyLabelsAndWidths(wxGrid* grid, int kind) {
    int total = 0;
    const GridColumn* columns = ColumnsOf(kind, &total);
    const int count = std::min(total, grid->GetNumberCols());
    // Each width refreshes the header from that column's left edge to the header's right
    // edge, a negative width for a column that starts beyond it. Unmapped, the header
    // refreshes nothing; shown again, it is drawn whole.
    wxWindow* header = grid->GetGridColLabelWindow();
    const bool headerShown = header != nullptr && header->IsShown();
    if (headerShown) header->Hide();
    grid->BeginBatch();
    for (int col = 0; col < count; ++col) {
        const GridColumn& column = columns[col];
        const wxString title = std::strcmp(column.title, kHiddenTitle) == 0
                                   ? wxString(kHiddenTitle)
                                   : wxGetTranslation(wxString::FromUTF8(column.title));
        grid->SetColLabelValue(col, title);
        grid->SetColSize(col, column.width);
    }
    grid->EndBatch();
    if (headerShown) header->Show();
}

wxArrayString KindReportColumns::RowTexts(int kind, const VqBase* record, size_t index) {
    wxArrayString row;
    int count = 0;
    const GridColumn* columns = ColumnsOf(kind, &count);
    if (count == 0 || record == nullptr) {
        return row;
    }
    for (int col = 0; col < count; ++col) {
        const CellText text = columns[col].text;
        row.Add(text != nullptr ? text(*record)
                                : wxString::Format("%d", static_cast<int>(index + 1)));
    }
    return row;
}
