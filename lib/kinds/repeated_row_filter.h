/*
 * Drops repeated rows from a statement whose rows come grouped: rows that may be equal
 * arrive next to each other, in runs of equal key columns (the leading terms of its
 * "order by"). A row is repeated when every
 * column equals that of a row already seen in its run, by the rules of "select distinct":
 * NULL equals NULL, integers and reals compare by value, texts and blobs byte by byte
 * (the BINARY collation) and never equal each other or a number. Only the current run is
 * kept, so memory stays at a few rows however long the result.
 */
#ifndef QUARN_REPEATED_ROW_FILTER_H
#define QUARN_REPEATED_ROW_FILTER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct sqlite3_stmt;

class RepeatedRowFilter {
  public:
    // Rows of columns columns; a run is the rows whose columns at the indexes keys hold
    // equal values.
    RepeatedRowFilter(int columns, std::vector<int> keys);

    // Whether the statement's current row repeats a row of its run; a new row is
    // remembered. Call before any sqlite3_column_text of the row: a conversion changes
    // the type that SQLite reports for the column.
    bool Repeated(sqlite3_stmt* statement);

  private:
    struct Value {
        int type = 0;
        int64_t integer = 0;
        double real = 0;
        std::string bytes;
    };
    using Row = std::vector<Value>;

    static void Read(sqlite3_stmt* statement, int column, Value* value);
    static bool Same(const Value& a, const Value& b);
    static bool SameRow(const Row& a, const Row& b);
    bool SameKeys(const Row& a, const Row& b) const;

    int columns_;
    std::vector<int> keys_;
    std::vector<Row> run_;  // rows kept beyond used_ are spare, reused for their capacity
    size_t used_ = 0;
};

#endif
