/*
 * Table rows of an HTML report, collected as finished fragments before the report is
 * written. Each row is one "<tr>...</tr>" byte string with every cell text escaped, so a
 * device text (a note body, a message) always shows as text and never as markup. Rows
 * are only appended; a report of a large backup holds some hundred thousand of them.
 */
#ifndef KELVANE_DH_ARRAY_H
#define KELVANE_DH_ARRAY_H

#include <string>
#include <vector>

class DhArray {
  public:
    // Appends one row of `count` cells, taken from the `count` const char* arguments that
    // follow (UTF-8, non-null, NUL-terminated). `header` makes <th> cells, else <td>.
    // A count below 1 appends nothing.
    void AddRow(bool header, int count, ...);

    // Appends one row whose cells are the given texts; the same as AddRow.
    void AddCells(bool header, const std::vector<std::string>& cells);

    const std::vector<std::string>& Rows() const { return rows_; }

    // Appends `text` to `out` with &, <, > and " replaced by character references.
    static void AppendEscaped(std::string& out, const char* text);

  private:
    std::vector<std::string> rows_;
};

#endif
