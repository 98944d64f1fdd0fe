/*
 * Row writing for the HTML reports: cells are escaped byte by byte (UTF-8 passes through
 * untouched, since none of the four markup characters occurs inside a multi-byte
 * sequence) and the tags are run together without separators. A cell is escaped in
 * pieces through a small buffer, never copied whole.
 */
#include "export/dh_array.h"

#include <cstdarg>
#include <cstring>

namespace {

const size_t kPiece = 16 * 1024;

// The character reference of a markup byte, or null for a byte that stays as it is.
const char* Reference(char c) {
    switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '"':
            return "&quot;";
        default:
            return nullptr;
    }
}

}  // namespace

DhArray::DhArray(FILE* out) : out_(out) {}

void DhArray::AppendEscaped(std::string& out, const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
        const char* reference = Reference(*p);
        if (reference != nullptr) {
            out += reference;
        } else {
            out += *p;
        }
    }
}

void DhArray::WriteEscaped(const std::string& text) {
    std::string piece;
    piece.reserve(kPiece + 8);
    for (char c : text) {
        if (c == '\0') break;  // cells are C texts: a NUL ends them
        const char* reference = Reference(c);
        if (reference != nullptr) {
            piece += reference;
        } else {
            piece += c;
        }
        if (piece.size() >= kPiece) {
            fwrite(piece.data(), 1, piece.size(), out_);
            piece.clear();
        }
    }
    fwrite(piece.data(), 1, piece.size(), out_);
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
    if (cells.empty() || out_ == nullptr) {
        return;
    }
    const char* open = header ? "<th>" : "<td>";
    const char* close = header ? "</th>" : "</td>";
    fputs("<tr>", out_);
    for (const std::string& cell : cells) {
        fputs(open, out_);
        WriteEscaped(cell);
        fputs(close, out_);
    }
    fputs("</tr>\n", out_);
}
