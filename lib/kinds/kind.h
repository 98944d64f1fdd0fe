/*
 * Base of the nine content extractors. Besides the one virtual operation it offers the
 * lookups every extractor shares: the backup's manifest, whichever reader it has, and the
 * readable paths of one device database through it; and the guarded way to run a query.
 */
#ifndef QUARN_KIND_H
#define QUARN_KIND_H

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/vq_base.h"
#include "manifest/backup_manifest.h"
#include "service/service.h"

struct sqlite3;
struct sqlite3_stmt;

class Kind : public VqBase {
  public:
    ~Kind() override = default;

    // Returns a new content list (owned by the caller, freed with plist_free), or null.
    // device is the BackupDevice* being scanned; flag selects a half where a kind has two.
    virtual plist_t FindContent(void* device, int flag) = 0;

    // The stop of the record this extractor works for, which every thread it starts
    // answers to (ThreadStop); null: none. Set once, before the first list; the flag
    // outlives the extractor.
    void StopWhen(const std::atomic<bool>* stop) { stop_ = stop; }

    // The device's manifest reader, or null when the device has none.
    static const BackupManifest* ManifestOf(const BackupDevice* device);

    // Readable paths, in key-list order, of the backup files of one device database; empty
    // when the device has no manifest reader.
    static std::vector<std::string> DatabasePaths(const BackupDevice* device, DatabaseKey key);

    // Gives each item the file its lookup found (lookups[i] belongs to items[i]) and drops
    // the items that their lookup does not keep, in order.
    template <class Item>
    static void KeepFound(std::vector<std::unique_ptr<Item>>& items,
                          std::vector<BackupManifest::Lookup>& lookups) {
        std::vector<std::unique_ptr<Item>> kept;
        for (size_t i = 0; i < items.size(); ++i) {
            if (!lookups[i].keep) continue;
            items[i]->path = std::move(lookups[i].path);
            items[i]->size = lookups[i].size;
            kept.push_back(std::move(items[i]));
        }
        items = std::move(kept);
    }

    using RowCallback = int (*)(void* context, int columns, char** texts, char** names);

    // Runs one fixed query over an open database with a row callback (sqlite3_exec) and
    // frees SQLite's error text. True when the query ran to its last row; rows handed to
    // the callback before a failure keep their effect. A callback that throws stops the
    // query (logged), which then counts as failed.
    static bool RunQuery(sqlite3* db, const char* sql, RowCallback callback, void* context);

    // Copies a text returned by a support routine (a malloc'd block, or null for none)
    // into a string and frees the block; null gives "".
    static std::string TakeText(char* text);

    // The text of a column of a stepped statement's current row, as SQLite converts it;
    // null for NULL.
    static const char* ColumnText(sqlite3_stmt* row, int column);

  protected:
    const std::atomic<bool>* StopFlag() const { return stop_; }

  private:
    const std::atomic<bool>* stop_ = nullptr;
};

#endif
