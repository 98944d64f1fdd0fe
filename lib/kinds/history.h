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

    // The visits the recovery engine finds in History.db's free space and -wal page
    // images, with their pages' addresses (recovered, or still live).
    plist_t FindDeletedContent(void* device, int flag) override;

    // Append one dictionary per page or bookmark of the file at path to array. A file that
    // is missing, empty, unparsable or of another shape appends nothing.
    static void AddHistoryList(const char* path, plist_t array);
    static void AddHistoryDb(const DatabasePath& database, plist_t array);
    static void AddBookmarkList(const DatabasePath& database, plist_t array);

    // Row callbacks of the two queries; context is the array. Always return 0.
    static int HistoryDbCallback(void* context, int count, char** values, char** names);
    static int BookmarkDbCallback(void* context, int count, char** values, char** names);

  private:
    static void AddHistoryEntry(plist_t entry, plist_t array);
};

#endif
