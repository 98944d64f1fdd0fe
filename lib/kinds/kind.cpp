#include "kinds/kind.h"

#include <plist/plist.h>
#include <sqlite3.h>

#include "base/boundary_guard.h"
#include "base/plist_file.h"
#include "base/quarn_handles.h"
#include "recovery/recovery_engine.h"

namespace {

struct GuardedCallback {
    Kind::RowCallback callback;
    void* context;
};

// An exception must not unwind through SQLite's C frames: it is caught here and the
// query stopped, as a callback stops it by returning non-zero.
int GuardedRow(void* guarded, int columns, char** texts, char** names) {
    auto* row = static_cast<GuardedCallback*>(guarded);
    return BoundaryGuard::Run("row callback", 1,
                              [&] { return row->callback(row->context, columns, texts, names); });
}

}  // namespace

const BackupManifest* Kind::ManifestOf(const BackupDevice* device) {
    if (device == nullptr || device->manifest == nullptr) return nullptr;
    return dynamic_cast<const BackupManifest*>(device->manifest);
}

bool Kind::StreamContent(void* device, int flag, const ItemSink& sink) {
    PlistPtr list(FindContent(device, flag));
    const uint32_t count = list ? plist_array_get_size(list.get()) : 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!sink(plist_array_get_item(list.get(), i))) return false;
    }
    return true;
}

plist_t Kind::ArrayOf(size_t count, const ItemAt& item) {
    plist_t array = plist_new_array();
    for (size_t i = 0; i < count; ++i) {
        plist_t dict = item(i);
        if (dict != nullptr) plist_array_append_item(array, dict);
    }
    return array;
}

bool Kind::StreamEach(size_t count, const ItemAt& item, const ItemSink& sink) {
    for (size_t i = 0; i < count; ++i) {
        PlistPtr dict(item(i));
        if (dict && !sink(dict.get())) return false;
    }
    return true;
}

std::vector<DatabasePath> Kind::DatabasePaths(const BackupDevice* device, DatabaseKey key) {
    const BackupManifest* manifest = ManifestOf(device);
    if (manifest == nullptr) return {};
    return manifest->DatabasePaths(key);
}

bool Kind::RunQuery(sqlite3* db, const char* sql, RowCallback callback, void* context) {
    if (db == nullptr) return false;
    GuardedCallback guarded{callback, context};
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql, callback != nullptr ? &GuardedRow : nullptr, &guarded, &error);
    sqlite3_free(error);
    return rc == SQLITE_OK;
}

std::string Kind::TakeText(char* text) {
    MallocText owned(text);
    return owned ? std::string(owned.get()) : std::string();
}

const char* Kind::ColumnText(sqlite3_stmt* row, int column) {
    return reinterpret_cast<const char*>(sqlite3_column_text(row, column));
}

plist_t Kind::FindDeletedContent(void*, int) {
    return plist_new_array();
}

bool Kind::KeptRecoveredRecords(const DatabasePath& database,
                                std::vector<RecoveredRecord>* records) {
    std::lock_guard<std::mutex> lock(keptMutex_);
    if (database.path != keptDatabase_.path || database.walPath != keptDatabase_.walPath) {
        kept_.clear();
        keptRead_ = RecoveredRecords(database, &kept_);
        keptDatabase_ = database;
    }
    *records = kept_;
    return keptRead_;
}

void Kind::MarkDeleted(plist_t item, const char* from, const std::string& deletedDate,
                       const std::string& deletedIso) {
    InsertPlistDictString(item, "deleted_from", from);
    if (!deletedDate.empty()) InsertPlistDictString(item, "deleted_date", deletedDate.c_str());
    if (!deletedIso.empty()) InsertPlistDictString(item, "deleted_date_iso", deletedIso.c_str());
}

// The backup keeps the log under a name of its own: nothing lies beside the database.
bool Kind::RecoveredRecords(const DatabasePath& database, std::vector<RecoveredRecord>* records) {
    RecoveryEngine engine;
    return engine.Run(database.path, database.walPath, records);
}
