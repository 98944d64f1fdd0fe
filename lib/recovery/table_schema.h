/*
 * What the carver needs of one table: its name, root page, the affinity of each column
 * and which column, if any, is an alias of the rowid (INTEGER PRIMARY KEY), whose value
 * a record stores as NULL. A table without rowid keeps its rows in an index b-tree, each
 * record holding the primary-key columns first, in the key's order, then the others in
 * declaration order: columns are kept in that stored order. Read from the table's CREATE TABLE text
 * by SQLite itself, in a private in-memory database, so the column rules are SQLite's own.
 */
#ifndef QUARN_RECOVERY_TABLE_SCHEMA_H
#define QUARN_RECOVERY_TABLE_SCHEMA_H

#include <cstdint>
#include <string>
#include <vector>

#include "recovery/record_value.h"

class TableSchema {
  public:
    enum class Affinity { Integer, Real, Numeric, Text, Blob };

    // The schema of a CREATE TABLE statement; false for any other text, a virtual table or
    // a statement SQLite refuses.
    static bool FromSql(const std::string& sql, TableSchema* schema);

    // Affinity of a declared column type, by SQLite's rules (INT, then CHAR/CLOB/TEXT, then
    // BLOB or none, then REAL/FLOA/DOUB, else NUMERIC).
    static Affinity AffinityOf(const std::string& declaredType);

    // Whether a value of kind may lie in column (an INTEGER PRIMARY KEY column holds NULL).
    bool Accepts(size_t column, RecordValue::Kind kind) const;

    std::string name;
    std::string sql;
    uint32_t rootPage = 0;          // 0: a dropped table, carved from the schema's free space
    std::vector<Affinity> columns;  // in the order a record stores them
    int rowidColumn = -1;           // the INTEGER PRIMARY KEY column, or -1
    bool withoutRowid = false;
    std::vector<size_t> declared;  // without rowid: the declared place of each stored column
};

#endif
