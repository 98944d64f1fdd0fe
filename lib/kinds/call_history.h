/*
 * Call history extractor: reads call_history.db (older backups) and
 * CallHistory.storedata (ZCALLRECORD) into a kept list of calls, fills in names from the
 * address book and lists them. Tens of thousands of calls are usual.
 */
#ifndef QUARN_CALL_HISTORY_H
#define QUARN_CALL_HISTORY_H

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "kinds/call.h"
#include "kinds/kind.h"

class Contact;

class CallHistory : public Kind {
  public:
    CallHistory();
    ~CallHistory() override;

    // A new array of one dictionary per call (owned by the caller), or null when no call
    // was found. The databases are read by the first request that finds a call.
    plist_t FindContent(void* device, int flag) override;

    // The calls the recovery engine finds in the free space and the -wal page images of
    // each call database, read with the live queries, named from the address book and
    // marked with where they were found.
    plist_t FindDeletedContent(void* device, int flag) override;

    // Each call made and handed over as its row is read and named, none kept; the calls
    // FindContent kept are handed from there.
    bool StreamContent(void* device, int flag, const ItemSink& sink) override;

    // Each reads one database file, appends its rows and, when the query ran to its end,
    // looks up names for every nameless call read so far.
    void AddCallHistoryList(void* device, const DatabasePath& database);
    void AddCallHistoryStoreListiOS9(void* device, const DatabasePath& database);
    void AddCallHistoryStoreListiOS10(void* device, const DatabasePath& database);

    // Null when the list is empty, else a new array in list order.
    plist_t ConvertToPlist() const;
    // The dictionary of one call in the list.
    static plist_t CallDict(const Call& call);

    // Shared contacts extractor for name lookups; set by AnalyzeBackup, owned by the record.
    Contact* contact = nullptr;

  private:
    using CallList = std::vector<std::unique_ptr<Call>>;

    // store: the query is one of the store's (eight columns, dates since 2001), else the
    // older database's (seven, dates since 1970).
    bool ReadCalls(void* device, const DatabasePath& database, const char* query, bool store);
    // Appends the query's rows to calls; true when it ran to its end.
    static bool ReadRows(sqlite3* db, const char* query, bool store, CallList* calls);
    void LookUpNames(void* device, const CallList& calls) const;
    // Appends the deleted calls of the database to array, read by the first of queries
    // (those the live list uses for its key) that runs.
    void AddDeletedCalls(void* device, const DatabasePath& database,
                         std::initializer_list<const char*> queries, plist_t array) const;

    // How one database is streamed: its rows go to sink as they are read and named.
    struct Stream {
        void* device;
        const ItemSink& sink;
        size_t handed = 0;
        bool stopped = false;
    };
    // Streams the rows of one database's query; true when the query ran to its end.
    bool StreamCalls(Stream& stream, const DatabasePath& database, const char* query, bool store);

    CallList calls_;
};

#endif
