/*
 * Base of the nine content extractors. Besides the one virtual operation it offers the
 * lookups every extractor shares: the backup's manifest, whichever reader it has, and the
 * readable paths of one device database through it; and the guarded way to run a query.
 */
#ifndef QUARN_KIND_H
#define QUARN_KIND_H

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/vq_base.h"
#include "kinds/item_output.h"
#include "manifest/backup_manifest.h"
#include "recovery/recovered_record.h"
#include "service/service.h"

struct sqlite3;
struct sqlite3_stmt;

class Kind : public VqBase {
  public:
    ~Kind() override = default;

    // Returns a new content list (owned by the caller, freed with plist_free), or null.
    // device is the BackupDevice* being scanned; flag selects a half where a kind has two.
    virtual plist_t FindContent(void* device, int flag) = 0;

    // The items of the kind that the phone keeps after their deletion (a Recently Deleted
    // store), which FindContent leaves out: a new array (owned by the caller) with the keys
    // of FindContent plus "deleted_from" and, where the store dates it, "deleted_date";
    // empty when there are none. It reads the databases afresh and nothing the extractor
    // keeps, so it may run while another thread makes the kind's live list.
    virtual plist_t FindDeletedContent(void* device, int flag);

    // Takes one item, borrowed for the call; false stops the stream.
    using ItemSink = ItemOutput::Sink;

    // Hands each item FindContent's list would hold, in its order, to sink. True when
    // every item was handed over (none, too), false when sink stopped it. This one makes
    // the whole list first; the extractors make each item as they read it instead.
    virtual bool StreamContent(void* device, int flag, const ItemSink& sink);

    // The stop of the record this extractor works for, which every thread it starts
    // answers to (ThreadStop); null: none. Set once, before the first list; the flag
    // outlives the extractor.
    void StopWhen(const std::atomic<bool>* stop) { stop_ = stop; }

    // The device's manifest reader, or null when the device has none.
    static const BackupManifest* ManifestOf(const BackupDevice* device);

    // Readable paths, in key-list order, of the backup files of one device database, each
    // with its log's when the backup holds one; empty when the device has no manifest
    // reader. A database is opened with OpenBackupDatabase(path, walPath).
    static std::vector<DatabasePath> DatabasePaths(const BackupDevice* device, DatabaseKey key);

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

    // The records the recovery engine finds in the free space and older page images of
    // the database and its log, into records; false when the file is not a database.
    static bool RecoveredRecords(const DatabasePath& database,
                                 std::vector<RecoveredRecord>* records);

    // RecoveredRecords for an extractor that serves two kinds from one database: the
    // records of the last database asked are kept, so the second kind does not read the
    // files again. Thread-safe; only the deleted lists use it.
    bool KeptRecoveredRecords(const DatabasePath& database, std::vector<RecoveredRecord>* records);

    // Marks a deleted item: "deleted_from" is where it was found ("recently-deleted"), and
    // "deleted_date" its deletion date when known (deletedDate not empty), with the instant
    // as "deleted_date_iso" when deletedIso is not empty.
    static void MarkDeleted(plist_t item, const char* from, const std::string& deletedDate,
                            const std::string& deletedIso = std::string());

  protected:
    const std::atomic<bool>* StopFlag() const { return stop_; }

    // The dictionary of the item at a position of an extractor's own items, or null for
    // one its list leaves out.
    using ItemAt = std::function<plist_t(size_t position)>;
    // A new array of the items at positions 0 to count - 1 (null ones left out).
    static plist_t ArrayOf(size_t count, const ItemAt& item);
    // The same items handed to sink, each made only when its turn comes and freed after;
    // false when sink stopped it.
    static bool StreamEach(size_t count, const ItemAt& item, const ItemSink& sink);

  private:
    const std::atomic<bool>* stop_ = nullptr;
    std::mutex keptMutex_;
    DatabasePath keptDatabase_;  // path "" until the first reading
    bool keptRead_ = false;
    std::vector<RecoveredRecord> kept_;
};

#endif
