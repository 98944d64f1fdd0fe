#include "manifest/database_check.h"

#include <plist/plist.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "base/backup_database.h"

namespace {

// A History.plist is a few megabytes at most; anything far larger is not one.
const std::streamoff kMaxPlistBytes = 256LL << 20;

}  // namespace

bool DatabaseCheck::IsSound(const std::string& path, bool plist) {
    return plist ? IsSoundPlist(path) : IsSoundSqlite(path);
}

bool DatabaseCheck::IsSoundSqlite(const std::string& path) {
    SqlitePtr db = OpenBackupDatabase(path);
    if (db == nullptr) return false;
    sqlite3_stmt* raw = nullptr;
    // One fault is enough to know; the check stops at the first.
    if (sqlite3_prepare_v2(db.get(), "PRAGMA quick_check(1)", -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return false;
    }
    StatementPtr statement(raw);
    if (sqlite3_step(statement.get()) != SQLITE_ROW) return false;
    const unsigned char* verdict = sqlite3_column_text(statement.get(), 0);
    return verdict != nullptr && std::strcmp(reinterpret_cast<const char*>(verdict), "ok") == 0;
}

bool DatabaseCheck::IsSoundPlist(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size <= 0 || size > kMaxPlistBytes) return false;
    in.seekg(0);
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!in.read(&bytes[0], size)) return false;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    const bool parsed = root != nullptr;
    plist_free(root);
    return parsed;
}
