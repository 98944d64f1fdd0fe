/*
 * The JSON shape of the records that "dump" writes, and its version, "schema" in the
 * outputs. The version goes up whenever a key of a kind's records changes its meaning or
 * type, or goes away. In this shape every key of the kind table is present in every record
 * (texts "", numbers 0, lists []) with one type, and every key of an item (a message) where
 * it applies: flags are true or false ("all_day", "locked", "group", "edited", "unsent"), durations
 * whole seconds ("duration"), dates ISO 8601 texts (see DateZone), and the words of "type" and
 * "status" stable English; the only key that may be absent is "path", which a protected backup's
 * records leave out. The dumps that may hold deleted items add "deleted_from" to every
 * record (and "deleted_date" where known).
 */
#ifndef KELVANE_RECORD_SCHEMA_H
#define KELVANE_RECORD_SCHEMA_H

#include <plist/plist.h>

#include <nlohmann/json.hpp>

struct KindDescriptor;
struct KindKey;

class RecordSchema {
  public:
    RecordSchema() = delete;

    static constexpr int kVersion = 1;

    // The JSON Schema (draft 2020-12) of every kind's records, one definition per kind.
    static nlohmann::ordered_json Document();

    // Gives one record of the kind (its dates already rewritten) this shape, in place.
    static void Normalize(const KindDescriptor& kind, plist_t record);

  private:
    static nlohmann::ordered_json KeySchema(const KindKey& key);
    // nested: the keys of an item of a record (a message), which stay absent where they
    // do not apply.
    static void NormalizeKeys(const KindKey* keys, size_t count, plist_t record, bool nested);
};

#endif
