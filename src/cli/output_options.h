/*
 * How the commands that write records write them, beyond the format: which zone dates are
 * given in, whether CSV cells are written raw, whether a dump is wrapped in an envelope
 * that names its schema, backup and kind, and whether it writes the deleted items.
 */
#ifndef KELVANE_OUTPUT_OPTIONS_H
#define KELVANE_OUTPUT_OPTIONS_H

#include <string>

struct OutputOptions {
    bool csvRaw = false;    // --csv-raw: no "'" before cells that read as formulas
    bool envelope = false;  // --envelope: {"schema", "backup", "kind", "records"}
    bool utc = false;       // --utc
    std::string zone;       // --tz ZONE; empty: the user's own (TZ)
    bool json = false;      // --json where a command has it
    // Which items a dump writes: the live ones (the default), the deleted ones alone
    // (--deleted) or both, the live ones first (--with-deleted).
    enum class Items { Live, Deleted, Both };
    Items items = Items::Live;
};

#endif
