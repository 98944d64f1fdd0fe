/*
 * Rows of comma-separated values as RFC 4180 has them: fields separated by commas, records
 * ended by CRLF, a field quoted when it holds a comma, a double quote, a carriage return or
 * a line feed (or starts or ends with a blank, which some readers would trim), with every
 * double quote inside doubled. Bytes pass through unchanged otherwise, so UTF-8 text stays
 * UTF-8. Each row is written as it comes; nothing is held.
 */
#ifndef KELVANE_CSV_WRITER_H
#define KELVANE_CSV_WRITER_H

#include <ostream>
#include <string>
#include <vector>

class CsvWriter {
  public:
    // out: not owned; must outlive the writer.
    explicit CsvWriter(std::ostream& out);

    void WriteRow(const std::vector<std::string>& fields);

    // One field as it stands in a row.
    static std::string Field(const std::string& text);

  private:
    std::ostream& out_;
};

#endif
