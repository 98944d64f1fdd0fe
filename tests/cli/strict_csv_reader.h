/*
 * A strict RFC 4180 reader for the tests: records end in CRLF, a quoted field may hold
 * commas, CRLF and doubled quotes, an unquoted field may hold none of them. Anything else
 * (a bare LF, a quote inside an unquoted field, text after a closing quote, an unclosed
 * quote) is an error, so a writer that gets the rules wrong is caught.
 */
#ifndef KELVANE_STRICT_CSV_READER_H
#define KELVANE_STRICT_CSV_READER_H

#include <string>
#include <vector>

class StrictCsvReader {
  public:
    typedef std::vector<std::string> Row;

    // The rows of text; false with *error set on the first fault.
    static bool Read(const std::string& text, std::vector<Row>* rows, std::string* error);
};

#endif
