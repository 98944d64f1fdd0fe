/*
 * Row building for the HTML reports: cells are escaped byte by byte (UTF-8 passes through
 * untouched, since none of the four markup characters occurs inside a multi-byte
 * sequence) and the tags are run together without separators.
 */
#include "export/dh_array.h"

#include <cstdarg>

void DhArray::AppendEscaped(std::string& out, const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
        switch (*p) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += *p;
        }
    }
}

void DhArray::AddRow(bool header, int count, ...) {
    if (count < 1) {
        return;
    }
    std::vector<std::string> cells;
    cells.reserve(static_cast<size_t>(count));
    va_list args;
    va_start(args, count);
    for (int i = 0; i < count; ++i) {
        const char* text = va_arg(args, const char*);
        cells.emplace_back(text != nullptr ? text : "");
    }
    va_end(args);
    AddCells(header, cells);
}

void DhArray::AddCells(bool header, const std::vector<std::string>& cells) {
    if (cells.empty()) {
        return;
    }
    const char* open = header ? "<th>" : "<td>";
    const char* close = header ? "</th>" : "</td>";
    std::string row = "<tr>";
    for (const std::string& cell : cells) {
        row += open;
        AppendEscaped(row, cell.c_str());
        row += close;
    }
    row += "</tr>";
    rows_.push_back(std::move(row));
}
