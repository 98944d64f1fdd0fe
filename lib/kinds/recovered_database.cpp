#include "kinds/recovered_database.h"

#include <plist/plist.h>
#include <sqlite3.h>
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "base/plist_file.h"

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

std::string StringOf(plist_t node) {
    std::string text;
    if (node == nullptr || !PlistStringText(node, &text)) text.clear();
    return text;
}

std::string Text(plist_t dict, const char* key) {
    return StringOf(plist_dict_get_item(dict, key));
}

bool FromOrigin(plist_t record, RecoveredDatabase::Origin origin) {
    const std::string source = Text(record, "source");
    const bool older = source == "wal" || source == "journal";
    return older == (origin == RecoveredDatabase::Origin::Wal);
}

// Binds one value of a record by the type the engine read it with.
void BindValue(sqlite3_stmt* insert, int index, plist_t value, const std::string& type) {
    if (type == "integer" && plist_get_node_type(value) == PLIST_UINT) {
        uint64_t number = 0;
        plist_get_uint_val(value, &number);
        sqlite3_bind_int64(insert, index, static_cast<sqlite3_int64>(number));
    } else if (type == "real" && plist_get_node_type(value) == PLIST_REAL) {
        double number = 0;
        plist_get_real_val(value, &number);
        sqlite3_bind_double(insert, index, number);
    } else if (type == "text" && plist_get_node_type(value) == PLIST_STRING) {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(value, &length);
        sqlite3_bind_text(insert, index, text != nullptr ? text : "",
                          text != nullptr ? static_cast<int>(length) : 0, SQLITE_TRANSIENT);
    } else if (type == "blob" && plist_get_node_type(value) == PLIST_DATA) {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(value, &length);
        sqlite3_bind_blob(insert, index, bytes, static_cast<int>(length), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_null(insert, index);
    }
}

bool LiveRowid(sqlite3_stmt* lookup, sqlite3_int64 rowid) {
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
void Fill(sqlite3* db, sqlite3* live, plist_t records, RecoveredDatabase::Origin origin,
          const std::string& table, const Columns& shape) {
    const size_t columns = shape.names.size();
    StatementPtr insert = PrepareInsert(db, table, shape);
    StatementPtr lookup = Prepare(live, "select 1 from " + Quoted(table) + " where rowid = ?1");
    if (insert == nullptr) return;
    const uint32_t count = plist_array_get_size(records);
    for (uint32_t r = 0; r < count; ++r) {
        plist_t record = plist_array_get_item(records, r);
        if (plist_get_node_type(record) != PLIST_DICT ||
            strcasecmp(Text(record, "table").c_str(), table.c_str()) != 0 ||
            !FromOrigin(record, origin)) {
            continue;
        }
        plist_t values = plist_dict_get_item(record, "values");
        plist_t types = plist_dict_get_item(record, "types");
        if (values == nullptr || types == nullptr || plist_get_node_type(values) != PLIST_ARRAY ||
            plist_get_node_type(types) != PLIST_ARRAY || plist_array_get_size(values) != columns ||
            plist_array_get_size(types) != columns) {
            continue;
        }
        plist_t rowidNode = plist_dict_get_item(record, "rowid");
        uint64_t rowid = 0;
        const bool hasRowid = rowidNode != nullptr && plist_get_node_type(rowidNode) == PLIST_UINT;
        if (hasRowid) plist_get_uint_val(rowidNode, &rowid);
        if (hasRowid && LiveRowid(lookup.get(), static_cast<sqlite3_int64>(rowid))) continue;
        sqlite3_stmt* statement = insert.get();
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        // Without a rowid the in-memory table gives one of its own.
        if (hasRowid) sqlite3_bind_int64(statement, 1, static_cast<sqlite3_int64>(rowid));
        for (uint32_t c = 0; c < columns; ++c) {
            plist_t type = plist_array_get_item(types, c);
            const std::string name = StringOf(type);
            if (static_cast<int>(c) == shape.rowidAlias && name == "null" && hasRowid) {
                sqlite3_bind_int64(statement, static_cast<int>(c) + 2,
                                   static_cast<sqlite3_int64>(rowid));
                continue;
            }
            BindValue(statement, static_cast<int>(c) + 2, plist_array_get_item(values, c), name);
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

}  // namespace

const char* RecoveredDatabase::OriginName(Origin origin) {
    return origin == Origin::Wal ? "wal" : "free-space";
}

SqlitePtr RecoveredDatabase::Build(sqlite3* live, plist_t records, Origin origin,
                                   const std::vector<std::string>& tables,
                                   const std::vector<std::string>& liveTables) {
    sqlite3* raw = nullptr;
    int opened =
        sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr);
    SqlitePtr db(raw);
    if (opened != SQLITE_OK) return nullptr;
    if (live == nullptr) return db;
    const bool listed = records != nullptr && plist_get_node_type(records) == PLIST_ARRAY;
    sqlite3_exec(db.get(), "begin", nullptr, nullptr, nullptr);
    std::vector<std::string> made;
    for (const std::string& table : tables) {
        const Columns columns = ColumnsOf(live, table);
        if (columns.names.empty() || !CreateTable(db.get(), table, columns)) continue;
        made.push_back(table);
        if (listed) Fill(db.get(), live, records, origin, table, columns);
    }
    // A table may be in both lists: live rows beside the recovered ones.
    for (const std::string& table : liveTables) {
        const Columns columns = ColumnsOf(live, table);
        if (columns.names.empty()) continue;
        const bool recovered = std::find(made.begin(), made.end(), table) != made.end();
        if (!recovered && !CreateTable(db.get(), table, columns)) continue;
        CopyLiveRows(db.get(), live, table, columns);
    }
    sqlite3_exec(db.get(), "commit", nullptr, nullptr, nullptr);
    return db;
}

int RecoveredDatabase::Count(sqlite3* db, const std::string& table) {
    StatementPtr count = Prepare(db, "select count(*) from " + Quoted(table));
    if (count == nullptr || sqlite3_step(count.get()) != SQLITE_ROW) return 0;
    return sqlite3_column_int(count.get(), 0);
}
