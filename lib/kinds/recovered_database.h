/*
 * The records the recovery engine found in a device database's free space, laid out as
 * the tables of an in-memory database with the live tables' names and columns, so that a
 * kind reads them with its own queries and its own formatting: a deleted call comes out
 * exactly as a live one would. Records of one origin at a time (free space, or the older
 * page images of a -wal), so every item read knows where it came from. Nothing touches a
 * file: the database lives in memory and goes with its handle. A few thousand records of
 * a few hundred bytes each; a record whose column count does not match its table is left
 * out, and so is an earlier version of a row that lives on (an edit moved the row, or a
 * checkpoint left its older page image): a record whose rowid a live row of that table
 * holds, or whose stable identifier does (a message's or person's guid, a call's unique
 * id, a note's identifier, an event's, picture's or recording's unique identifier, a
 * visit's item and time), which is how a record that lost its rowid is still known. A
 * record whose rowid was lost with its cell's first bytes gets a negative rowid of its
 * own (-1, -2, ...), so that no key of the database joins to it.
 */
#ifndef QUARN_RECOVERED_DATABASE_H
#define QUARN_RECOVERED_DATABASE_H

#include <string>
#include <vector>

#include "base/quarn_handles.h"
#include "recovery/recovered_record.h"

class RecoveredDatabase {
  public:
    // Where a record was found, as "deleted_from" names it.
    enum class Origin { FreeSpace, Wal };

    // The "deleted_from" text of an origin: "free-space" or "wal".
    static const char* OriginName(Origin origin);

    // A new in-memory database holding, for each of tables that live has, a table of that
    // name and its columns with the engine's records of origin (rowids kept); live is the
    // open live database. Null only when no in-memory database can be made.
    // liveTables name tables whose live rows are copied in beside (the tables a kind's
    // query joins to, such as the labels of an address book's values); a table in both
    // lists holds its recovered rows and its live ones.
    static SqlitePtr Build(sqlite3* live, const std::vector<RecoveredRecord>& records,
                           Origin origin, const std::vector<std::string>& tables,
                           const std::vector<std::string>& liveTables = {});

    // How many records Build put into table of db; 0 when it has none.
    static int Count(sqlite3* db, const std::string& table);
};

#endif
