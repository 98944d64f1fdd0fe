/*
 * Safari extractor: visited pages from the older History.plist (binary or XML, array
 * "WebHistoryDates") and the newer History.db (one entry per visit), then the bookmarks
 * of Bookmarks.db. Direct style: each request reads the files again and hands back a new
 * array, empty when none of them is in the backup.
 */
#ifndef QUARN_HISTORY_H
#define QUARN_HISTORY_H

#include "kinds/kind.h"

class History : public Kind {
  public:
    History();
    ~History() override;

    // flag is ignored. Returns a new array (never null) that the caller frees.
    plist_t FindContent(void* device, int flag) override;
    bool StreamContent(void* device, int flag, const ItemSink& sink) override;

    // The visits the recovery engine finds in History.db's free space and -wal page
    // images, with their pages' addresses (recovered, or still live).
    plist_t FindDeletedContent(void* device, int flag) override;

    // Put one dictionary per page or bookmark of the file at path to output. A file that
    // is missing, empty, unparsable or of another shape puts nothing; a stopped output
    // ends the reading.
    static void AddHistoryList(const char* path, ItemOutput& output);
    static void AddHistoryDb(const DatabasePath& database, ItemOutput& output);
    static void AddBookmarkList(const DatabasePath& database, ItemOutput& output);

    // Row callbacks of the two queries; context is the ItemOutput. Return 1 once it is
    // stopped, else 0.
    static int HistoryDbCallback(void* context, int count, char** values, char** names);
    static int BookmarkDbCallback(void* context, int count, char** values, char** names);

  private:
    // Every page and bookmark of the device's files, in list order.
    static void PutEntries(const BackupDevice* device, ItemOutput& output);
    static void AddHistoryEntry(plist_t entry, ItemOutput& output);
};

#endif
