/*
 * Table rows of an HTML report, written out as they are made. Each row is one
 * "<tr>...</tr>" line with every cell text escaped, so a device text (a note body, a
 * message) always shows as text and never as markup. Nothing is kept: a report of a large
 * backup holds some hundred thousand rows and single cells of a hundred megabytes, and
 * memory stays at the size of the row being written.
 */
#ifndef KELVANE_DH_ARRAY_H
#define KELVANE_DH_ARRAY_H

#include <cstdio>
#include <string>
#include <vector>

class DhArray {
  public:
    // Rows go to out (not owned), each followed by "\n". Write errors stay in the stream's
    // error flag for its owner to find.
    explicit DhArray(FILE* out);

    // Writes one row of `count` cells, taken from the `count` const char* arguments that
    // follow (UTF-8, NUL-terminated; null counts as empty). `header` makes <th> cells,
    // else <td>. A count below 1 writes nothing.
    void AddRow(bool header, int count, ...);

    // Writes one row whose cells are the given texts; the same as AddRow.
    void AddCells(bool header, const std::vector<std::string>& cells);

    // Appends `text` to `out` with &, <, > and " replaced by character references.
    static void AppendEscaped(std::string& out, const char* text);

  private:
    void WriteEscaped(const std::string& text);

    FILE* out_;
};

#endif
