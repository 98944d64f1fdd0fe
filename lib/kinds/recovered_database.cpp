#include "kinds/recovered_database.h"

#include <sqlite3.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_set>

namespace {

// An identifier of the backup's own schema, quoted so that no name can leave its quotes.
std::string Quoted(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return quoted + "\"";
}

StatementPtr Prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    int prepared = sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr);
    StatementPtr statement(raw);
    return prepared == SQLITE_OK ? std::move(statement) : nullptr;
}

struct Columns {
    std::vector<std::string> names;
    int rowidAlias = -1;  // the INTEGER PRIMARY KEY column, which a record stores as NULL
};

Columns ColumnsOf(sqlite3* live, const std::string& table) {
    Columns columns;
    StatementPtr info =
        Prepare(live,
                "select name, upper(type) = 'INTEGER' and pk = 1 and (select count(*) from "
                "pragma_table_info(?1) where pk > 0) = 1 from pragma_table_info(?1) order by cid");
    if (info == nullptr) return columns;
    sqlite3_bind_text(info.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(info.get()) == SQLITE_ROW) {
        const unsigned char* name = sqlite3_column_text(info.get(), 0);
        if (sqlite3_column_int(info.get(), 1) != 0) {
            columns.rowidAlias = static_cast<int>(columns.names.size());
        }
        columns.names.emplace_back(name != nullptr ? reinterpret_cast<const char*>(name) : "");
    }
    return columns;
}

// The columns that name an item of a table for as long as it lives, beside its rowid: a
// row that lost its key with its cell's first bytes, or that a store gave a new key, still
// carries them. A table may have several (a note row is named by its identifier and by
// the data row it owns).
struct Identity {
    const char* table;
    std::vector<const char*> columns;
};

const Identity kIdentities[] = {
    {"message", {"guid"}},
    {"chat", {"guid"}},
    {"ZCALLRECORD", {"ZUNIQUE_ID"}},
    {"ABPerson", {"guid"}},
    {"ABMultiValue", {"guid"}},
    {"ZICCLOUDSYNCINGOBJECT", {"ZIDENTIFIER"}},
    {"ZICCLOUDSYNCINGOBJECT", {"ZNOTEDATA"}},
    {"ZICNOTEDATA", {"ZNOTE"}},
    {"history_visits", {"history_item", "visit_time"}},
    {"CalendarItem", {"unique_identifier"}},
    {"CalendarItem", {"UUID"}},
    {"Event", {"unique_identifier"}},
    {"ZASSET", {"ZUUID"}},
    {"ZGENERICASSET", {"ZUUID"}},
    {"ZCLOUDRECORDING", {"ZUNIQUEID"}},
};

// One value as part of an identity's key. A REAL column's whole number may be stored as an
// integer, so numbers compare by value; NULL names nothing.
bool AppendKey(RecordValue::Kind kind, int64_t integer, double real, const void* bytes, size_t size,
               std::string* key) {
    switch (kind) {
        case RecordValue::Kind::Null:
            return false;
        case RecordValue::Kind::Integer:
            *key += 'n' + std::to_string(integer);
            break;
        case RecordValue::Kind::Real:
            if (std::floor(real) == real && std::fabs(real) < 9.0e15) {
                *key += 'n' + std::to_string(static_cast<int64_t>(real));
            } else {
                char text[32];
                std::snprintf(text, sizeof text, "r%.17g", real);
                *key += text;
            }
            break;
        case RecordValue::Kind::Text:
        case RecordValue::Kind::Blob:
            *key += (kind == RecordValue::Kind::Text ? 't' : 'b') + std::to_string(size) + ':';
            key->append(static_cast<const char*>(bytes), size);
            break;
    }
    *key += ';';
    return true;
}

// One column of a live row as part of an identity's key, as AppendKey gives a value.
bool AppendColumn(sqlite3_stmt* row, int column, std::string* key) {
    switch (sqlite3_column_type(row, column)) {
        case SQLITE_INTEGER:
            return AppendKey(RecordValue::Kind::Integer, sqlite3_column_int64(row, column), 0,
                             nullptr, 0, key);
        case SQLITE_FLOAT:
            return AppendKey(RecordValue::Kind::Real, 0, sqlite3_column_double(row, column),
                             nullptr, 0, key);
        case SQLITE_TEXT: {
            const unsigned char* text = sqlite3_column_text(row, column);
            return AppendKey(RecordValue::Kind::Text, 0, 0, text,
                             static_cast<size_t>(sqlite3_column_bytes(row, column)), key);
        }
        case SQLITE_BLOB: {
            const void* blob = sqlite3_column_blob(row, column);
            return AppendKey(RecordValue::Kind::Blob, 0, 0, blob,
                             static_cast<size_t>(sqlite3_column_bytes(row, column)), key);
        }
        default:
            return false;
    }
}

// The identities of one table that a recovered row may share with a live row: each one's
// columns (by their place in the table) and the keys its live rows hold, read from the
// live table when the first recovered row of the table asks.
class LiveIdentities {
  public:
    LiveIdentities(sqlite3* live, const std::string& table, const std::vector<std::string>& names)
        : live_(live), table_(table), names_(names) {
        for (const Identity& identity : kIdentities) {
            if (strcasecmp(identity.table, table.c_str()) != 0) continue;
            std::vector<int> places;
            for (const char* column : identity.columns) {
                auto found = std::find_if(names.begin(), names.end(), [&](const std::string& n) {
                    return strcasecmp(n.c_str(), column) == 0;
                });
                if (found == names.end()) break;
                places.push_back(static_cast<int>(found - names.begin()));
            }
            if (places.size() == identity.columns.size()) places_.push_back(std::move(places));
        }
    }

    // Whether a live row holds one of the identities of a recovered row.
    bool Held(const RecoveredRecord& record) {
        if (places_.empty()) return false;
        if (keys_.empty()) ReadLiveKeys();
        for (size_t i = 0; i < places_.size(); ++i) {
            std::string key;
            if (RecordKey(record, places_[i], &key) && keys_[i].count(key) != 0) return true;
        }
        return false;
    }

  private:
    static bool RecordKey(const RecoveredRecord& record, const std::vector<int>& places,
                          std::string* key) {
        for (int place : places) {
            const RecordValue& value = record.values[static_cast<size_t>(place)];
            if (!AppendKey(value.kind, value.integer, value.real, value.bytes.data(),
                           value.bytes.size(), key)) {
                return false;
            }
        }
        return true;
    }

    // One pass over the live table, selecting the identities' columns only.
    void ReadLiveKeys() {
        keys_.resize(places_.size());
        std::string select;
        for (const std::vector<int>& places : places_) {
            for (int place : places) {
                select += (select.empty() ? "" : ",") + Quoted(names_[static_cast<size_t>(place)]);
            }
        }
        StatementPtr rows = Prepare(live_, "select " + select + " from " + Quoted(table_));
        if (rows == nullptr) return;
        sqlite3_stmt* row = rows.get();
        while (sqlite3_step(row) == SQLITE_ROW) {
            int column = 0;
            for (size_t i = 0; i < places_.size(); ++i) {
                std::string key;
                bool named = true;
                for (size_t c = 0; c < places_[i].size(); ++c, ++column) {
                    named = AppendColumn(row, column, &key) && named;
                }
                if (named) keys_[i].insert(std::move(key));
            }
        }
    }

    sqlite3* live_;
    std::string table_;
    std::vector<std::string> names_;
    std::vector<std::vector<int>> places_;
    std::vector<std::unordered_set<std::string>> keys_;  // empty until first asked
};

bool FromOrigin(const RecoveredRecord& record, RecoveredDatabase::Origin origin) {
    const bool older =
        std::strcmp(record.source, "wal") == 0 || std::strcmp(record.source, "journal") == 0;
    return older == (origin == RecoveredDatabase::Origin::Wal);
}

void BindValue(sqlite3_stmt* insert, int index, const RecordValue& value) {
    switch (value.kind) {
        case RecordValue::Kind::Integer:
            sqlite3_bind_int64(insert, index, value.integer);
            break;
        case RecordValue::Kind::Real:
            sqlite3_bind_double(insert, index, value.real);
            break;
        case RecordValue::Kind::Text:
            sqlite3_bind_text(insert, index, value.bytes.data(),
                              static_cast<int>(value.bytes.size()), SQLITE_TRANSIENT);
            break;
        case RecordValue::Kind::Blob:
            sqlite3_bind_blob(insert, index, value.bytes.data(),
                              static_cast<int>(value.bytes.size()), SQLITE_TRANSIENT);
            break;
        case RecordValue::Kind::Null:
            sqlite3_bind_null(insert, index);
            break;
    }
}

bool LiveRowid(sqlite3_stmt* lookup, int64_t rowid) {
    if (lookup == nullptr) return false;
    sqlite3_reset(lookup);
    sqlite3_bind_int64(lookup, 1, rowid);
    return sqlite3_step(lookup) == SQLITE_ROW;
}

// The insert of one row, rowid first, into the in-memory table of that shape.
StatementPtr PrepareInsert(sqlite3* db, const std::string& table, const Columns& shape) {
    std::string names = "rowid";
    std::string marks = "?";
    for (const std::string& name : shape.names) {
        names += "," + Quoted(name);
        marks += ",?";
    }
    return Prepare(
        db, "insert or ignore into " + Quoted(table) + "(" + names + ") values (" + marks + ")");
}

// Copies the records of one table into the in-memory table of the same shape, each with
// its rowid (the first column of the insert) when the engine read one.
void Fill(sqlite3* db, sqlite3* live, const std::vector<RecoveredRecord>& records,
          RecoveredDatabase::Origin origin, const std::string& table, const Columns& shape) {
    const size_t columns = shape.names.size();
    StatementPtr insert = PrepareInsert(db, table, shape);
    StatementPtr lookup = Prepare(live, "select 1 from " + Quoted(table) + " where rowid = ?1");
    if (insert == nullptr) return;
    LiveIdentities identities(live, table, shape.names);
    int64_t unknown = 0;
    for (const RecoveredRecord& record : records) {
        if (strcasecmp(record.table.c_str(), table.c_str()) != 0 || !FromOrigin(record, origin) ||
            record.values.size() != columns) {
            continue;
        }
        if (record.hasRowid && LiveRowid(lookup.get(), record.rowid)) continue;
        if (identities.Held(record)) continue;
        sqlite3_stmt* statement = insert.get();
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        // A record whose rowid was overwritten gets a negative one, which no key matches.
        sqlite3_bind_int64(statement, 1, record.hasRowid ? record.rowid : --unknown);
        for (size_t c = 0; c < columns; ++c) {
            const RecordValue& value = record.values[c];
            if (static_cast<int>(c) == shape.rowidAlias && value.kind == RecordValue::Kind::Null &&
                record.hasRowid) {
                sqlite3_bind_int64(statement, static_cast<int>(c) + 2, record.rowid);
                continue;
            }
            BindValue(statement, static_cast<int>(c) + 2, value);
        }
        // A rowid two records share goes to the first of them.
        sqlite3_step(statement);
    }
}

bool CreateTable(sqlite3* db, const std::string& table, const Columns& columns) {
    std::string create = "create table " + Quoted(table) + " (";
    for (size_t i = 0; i < columns.names.size(); ++i) {
        create += (i == 0 ? "" : ",") + Quoted(columns.names[i]);
    }
    return sqlite3_exec(db, (create + ")").c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Copies every live row of table, rowid included, into the in-memory table.
void CopyLiveRows(sqlite3* db, sqlite3* live, const std::string& table, const Columns& shape) {
    const int columns = static_cast<int>(shape.names.size()) + 1;
    StatementPtr rows = Prepare(live, "select rowid, * from " + Quoted(table));
    StatementPtr insert = PrepareInsert(db, table, shape);
    if (rows == nullptr || insert == nullptr || sqlite3_column_count(rows.get()) != columns) return;
    while (sqlite3_step(rows.get()) == SQLITE_ROW) {
        sqlite3_reset(insert.get());
        for (int c = 0; c < columns; ++c) {
            sqlite3_bind_value(insert.get(), c + 1, sqlite3_column_value(rows.get(), c));
        }
        sqlite3_step(insert.get());
    }
}

// The tables here declare their key column as a plain column (a recovered row may lack
// it), so a query's lookup by that key would read the whole table for each row: this index
// keeps it a lookup.
void IndexKey(sqlite3* db, const std::string& table, const Columns& shape) {
    if (shape.rowidAlias < 0) return;
    const std::string index = Quoted(table + " key");
    const std::string column = Quoted(shape.names[static_cast<size_t>(shape.rowidAlias)]);
    sqlite3_exec(db,
                 ("create index " + index + " on " + Quoted(table) + "(" + column + ")").c_str(),
                 nullptr, nullptr, nullptr);
}

}  // namespace

const char* RecoveredDatabase::OriginName(Origin origin) {
    return origin == Origin::Wal ? "wal" : "free-space";
}

SqlitePtr RecoveredDatabase::Build(sqlite3* live, const std::vector<RecoveredRecord>& records,
                                   Origin origin, const std::vector<std::string>& tables,
                                   const std::vector<std::string>& liveTables) {
    sqlite3* raw = nullptr;
    int opened =
        sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr);
    SqlitePtr db(raw);
    if (opened != SQLITE_OK) return nullptr;
    if (live == nullptr) return db;
    sqlite3_exec(db.get(), "begin", nullptr, nullptr, nullptr);
    std::vector<std::string> made;
    for (const std::string& table : tables) {
        const Columns columns = ColumnsOf(live, table);
        if (columns.names.empty() || !CreateTable(db.get(), table, columns)) continue;
        made.push_back(table);
        Fill(db.get(), live, records, origin, table, columns);
    }
    // A table may be in both lists: live rows beside the recovered ones.
    for (const std::string& table : liveTables) {
        const Columns columns = ColumnsOf(live, table);
        if (columns.names.empty()) continue;
        const bool recovered = std::find(made.begin(), made.end(), table) != made.end();
        if (!recovered && !CreateTable(db.get(), table, columns)) continue;
        CopyLiveRows(db.get(), live, table, columns);
    }
    for (const std::string& table : tables) IndexKey(db.get(), table, ColumnsOf(live, table));
    for (const std::string& table : liveTables) {
        if (std::find(tables.begin(), tables.end(), table) == tables.end()) {
            IndexKey(db.get(), table, ColumnsOf(live, table));
        }
    }
    sqlite3_exec(db.get(), "commit", nullptr, nullptr, nullptr);
    return db;
}

int RecoveredDatabase::Count(sqlite3* db, const std::string& table) {
    StatementPtr count = Prepare(db, "select count(*) from " + Quoted(table));
    if (count == nullptr || sqlite3_step(count.get()) != SQLITE_ROW) return 0;
    return sqlite3_column_int(count.get(), 0);
}
