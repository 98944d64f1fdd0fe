/*
 * Rows of comma-separated values as RFC 4180 has them: fields separated by commas, records
 * ended by CRLF, a field quoted when it holds a comma, a double quote, a carriage return or
 * a line feed (or starts or ends with a blank, which some readers would trim), with every
 * double quote inside doubled. Texts arrive as well-formed UTF-8 and pass through otherwise.
 * A spreadsheet evaluates a cell that begins with "=", "+", "-", "@", a tab or a carriage
 * return as a formula, and a backup's texts are anyone's: such a cell is written with a
 * leading "'" unless the caller asks for the raw text. Each row is written as it comes;
 * nothing is held.
 */
#ifndef KELVANE_CSV_WRITER_H
#define KELVANE_CSV_WRITER_H

#include <ostream>
#include <string>
#include <vector>

class CsvWriter {
  public:
    // out: not owned; must outlive the writer.
    // raw: write cells that would read as formulas as they are.
    explicit CsvWriter(std::ostream& out, bool raw = false);

    void WriteRow(const std::vector<std::string>& fields);

    // One field as it stands in a row; raw as for the writer.
    static std::string Field(const std::string& text, bool raw = false);
    // Whether a spreadsheet would read the text as a formula.
    static bool ReadsAsFormula(const std::string& text);

  private:
    std::ostream& out_;
    bool raw_;
};

#endif
