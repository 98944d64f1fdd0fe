/*
 * The version of the records' JSON shape that the outputs name as "schema". It goes up
 * whenever a key of a kind's records changes its meaning or type, or goes away.
 */
#ifndef KELVANE_RECORD_SCHEMA_H
#define KELVANE_RECORD_SCHEMA_H

class RecordSchema {
  public:
    RecordSchema() = delete;

    static constexpr int kVersion = 1;
};

#endif
