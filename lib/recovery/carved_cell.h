/*
 * A record read from free space or an older page image, before the engine gives it a
 * table and compares it with the live rows.
 */
#ifndef QUARN_RECOVERY_CARVED_CELL_H
#define QUARN_RECOVERY_CARVED_CELL_H

#include <cstdint>
#include <vector>

#include "recovery/record_value.h"

struct CarvedCell {
    std::vector<uint64_t> types;
    std::vector<RecordValue> values;
    bool hasRowid = false;
    int64_t rowid = 0;
    uint64_t hash = 0;        // RecordCodec::Hash of the types and the body
    uint64_t lead = 0;        // RecordCodec::Lead of the body
    uint32_t length = 0;      // bytes of the page the cell took
    bool overflowed = false;  // the payload was completed from an overflow chain
    bool index = false;       // an index b-tree cell (no rowid): a row of a table without rowid
    int table = -1;           // the table the rebuild assumed (-1: not yet chosen)
    bool guessed = false;     // rebuilt with a serial type chosen among several, not read
    bool headerRead = false;  // rebuilt with every serial type read (only the rowid lost)
    bool bounded = false;     // rebuilt to end exactly where a freed cell's boundary lies
};

#endif
