#include "recovery/table_schema.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <utility>

namespace {

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementCloser {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

bool StartsWithCreateTable(const std::string& sql) {
    std::string words;
    for (char c : sql) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!words.empty() && words.back() != ' ') words += ' ';
        } else {
            words += char(std::toupper(static_cast<unsigned char>(c)));
        }
        if (words.size() >= 13) break;
    }
    return words.compare(0, 13, "CREATE TABLE ") == 0;
}

// A collation the CREATE TABLE text names but this process lacks: comparing bytes is
// enough, since only the columns are wanted.
int CompareBytes(void*, int leftSize, const void* left, int rightSize, const void* right) {
    const int common = leftSize < rightSize ? leftSize : rightSize;
    const int order = common > 0 ? std::memcmp(left, right, size_t(common)) : 0;
    return order != 0 ? order : leftSize - rightSize;
}

void ProvideCollation(void*, sqlite3* db, int, const char* name) {
    sqlite3_create_collation(db, name, SQLITE_UTF8, nullptr, &CompareBytes);
}

}  // namespace

TableSchema::Affinity TableSchema::AffinityOf(const std::string& declaredType) {
    const std::string type = Upper(declaredType);
    if (type.find("INT") != std::string::npos) return Affinity::Integer;
    if (type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
        type.find("TEXT") != std::string::npos)
        return Affinity::Text;
    if (type.empty() || type.find("BLOB") != std::string::npos) return Affinity::Blob;
    if (type.find("REAL") != std::string::npos || type.find("FLOA") != std::string::npos ||
        type.find("DOUB") != std::string::npos)
        return Affinity::Real;
    return Affinity::Numeric;
}

bool TableSchema::FromSql(const std::string& text, TableSchema* schema) {
    if (!StartsWithCreateTable(text) || text.size() > 1000000) return false;
    // SQLite's own tables (sqlite_sequence, sqlite_stat1) cannot be created under their
    // names; their columns are read under another and the name given back afterwards.
    std::string sql = text;
    const size_t named = Upper(sql).find("SQLITE_");
    const bool internal =
        named != std::string::npos &&
        named == Upper(sql).find_first_not_of(" \t\r\n", Upper(sql).find("TABLE") + 5);
    if (internal) sql[named + 5] = 'x';
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(raw);
        return false;
    }
    std::unique_ptr<sqlite3, DbCloser> db(raw);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_collation_needed(raw, nullptr, &ProvideCollation);
    // One statement only: a tail after it is refused.
    sqlite3_stmt* rawStatement = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(raw, sql.c_str(), int(sql.size()), &rawStatement, &tail) != SQLITE_OK ||
        rawStatement == nullptr) {
        sqlite3_finalize(rawStatement);
        return false;
    }
    std::unique_ptr<sqlite3_stmt, StatementCloser> create(rawStatement);
    while (tail != nullptr && *tail != '\0' &&
           (std::isspace(static_cast<unsigned char>(*tail)) || *tail == ';'))
        ++tail;
    if (tail != nullptr && *tail != '\0') return false;
    if (sqlite3_step(rawStatement) != SQLITE_DONE) return false;
    create.reset();

    // The table is the only one in this database.
    sqlite3_stmt* names = nullptr;
    if (sqlite3_prepare_v2(raw, "SELECT name, sql FROM sqlite_master WHERE type='table'", -1,
                           &names, nullptr) != SQLITE_OK)
        return false;
    std::unique_ptr<sqlite3_stmt, StatementCloser> nameRow(names);
    if (sqlite3_step(names) != SQLITE_ROW) return false;
    const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(names, 0));
    const std::string stored = Upper(reinterpret_cast<const char*>(sqlite3_column_text(names, 1)));
    bool withoutRowid = false;
    if (stored.find("WITHOUT ROWID") != std::string::npos) {
        // The check on the text is confirmed by the table having no rowid b-tree of its own.
        sqlite3_stmt* probe = nullptr;
        const std::string query = "SELECT rowid FROM \"" + name + "\"";
        withoutRowid = sqlite3_prepare_v2(raw, query.c_str(), -1, &probe, nullptr) != SQLITE_OK;
        sqlite3_finalize(probe);
    }

    sqlite3_stmt* info = nullptr;
    if (sqlite3_prepare_v2(raw, "SELECT type, pk FROM pragma_table_info(?1)", -1, &info, nullptr) !=
        SQLITE_OK)
        return false;
    std::unique_ptr<sqlite3_stmt, StatementCloser> infoRows(info);
    sqlite3_bind_text(info, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    TableSchema result;
    result.name = internal ? text.substr(named, name.size()) : name;
    result.sql = text;
    result.withoutRowid = withoutRowid;
    int keyColumns = 0;
    int keyColumn = -1;
    std::string keyType;
    std::vector<std::pair<int, size_t>> order;  // (place in the key or past it, declared place)
    while (sqlite3_step(info) == SQLITE_ROW) {
        const char* type = reinterpret_cast<const char*>(sqlite3_column_text(info, 0));
        const std::string declared = type == nullptr ? "" : type;
        const int key = sqlite3_column_int(info, 1);
        if (key > 0) {
            ++keyColumns;
            keyColumn = int(result.columns.size());
            keyType = Upper(declared);
        }
        order.push_back({key > 0 ? key : 1 << 20, result.columns.size()});
        result.columns.push_back(AffinityOf(declared));
    }
    if (withoutRowid) {
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Affinity> stored;
        for (const auto& column : order) {
            stored.push_back(result.columns[column.second]);
            result.declared.push_back(column.second);
        }
        result.columns = std::move(stored);
        keyColumns = 0;  // no rowid to alias
    }
    if (result.columns.empty()) return false;
    // Only a single-column key declared exactly INTEGER aliases the rowid; the one
    // exception SQLite keeps, "INTEGER PRIMARY KEY DESC" in the column, is rare enough to
    // test for by its text.
    if (keyColumns == 1 && keyType == "INTEGER" &&
        Upper(sql).find("PRIMARY KEY DESC") == std::string::npos)
        result.rowidColumn = keyColumn;
    *schema = std::move(result);
    return true;
}

bool TableSchema::Accepts(size_t column, RecordValue::Kind kind) const {
    if (column >= columns.size()) return false;
    if (int(column) == rowidColumn) return kind == RecordValue::Kind::Null;
    using Kind = RecordValue::Kind;
    switch (columns[column]) {
        case Affinity::Integer:
        case Affinity::Real:
            return kind == Kind::Null || kind == Kind::Integer || kind == Kind::Real;
        case Affinity::Text:
            // A blob in a text column is possible but rare, and accepting one would let any
            // bytes pass for a text column's value.
            return kind == Kind::Null || kind == Kind::Text;
        case Affinity::Numeric:
        case Affinity::Blob:
            return true;
    }
    return false;
}
