/*
 * A deleted or overwritten row read back from a database's free space or older page
 * images. table is "" when no table of the schema fits the record; rowid is unknown when
 * the cell's first bytes were overwritten. An INTEGER PRIMARY KEY column holds the rowid
 * when it is known and NULL otherwise, as the live table would show it.
 */
#ifndef QUARN_RECOVERY_RECOVERED_RECORD_H
#define QUARN_RECOVERY_RECOVERED_RECORD_H

#include <cstdint>
#include <string>
#include <vector>

#include "recovery/record_value.h"

struct RecoveredRecord {
    std::string table;
    bool hasRowid = false;
    int64_t rowid = 0;
    std::vector<RecordValue> values;
    const char* source = "";  // freeblock, unallocated, free-page, overflow, wal, journal
    uint32_t page = 0;        // where the cell begins (the page number of a WAL or journal image)
};

#endif
