#include "kinds/history.h"

#include <sqlite3.h>

#include <cstring>
#include <string>

#include "base/backup_database.h"
#include "base/date_text.h"
#include "base/plist_file.h"
#include "base/quarn_handles.h"
#include "base/row_value.h"
#include "kinds/recovered_database.h"

namespace {

const char kHistoryQuery[] =
    "select hv.title,hi.url,hv.visit_time,hi.visit_count from history_visits hv,history_items "
    "hi where hv.history_item = hi.id";

const char kBookmarkQuery[] = "select title,url,last_modified from bookmarks";

// Local date-time text of a date in seconds since 2001; "" when there is none.
std::string DateText(const char* column) {
    return column != nullptr ? Kind::TakeText(Convert2001GMTtoDate(GetZeroIntIsNull(column)))
                             : std::string();
}

// "lastVisitedDate" and, beside it, the same instant as "lastVisitedDate_iso" (UTC).
void InsertDate(plist_t dict, const char* column) {
    InsertPlistDictString(dict, "lastVisitedDate", DateText(column).c_str());
    const std::string iso =
        column != nullptr ? Kind::TakeText(Iso2001Instant(GetZeroIntIsNull(column))) : "";
    InsertPlistDictString(dict, "lastVisitedDate_iso", iso.c_str());
}

}  // namespace

History::History() = default;
History::~History() = default;

plist_t History::FindContent(void* device, int) {
    plist_t array = plist_new_array();
    ItemOutput output(array);
    PutEntries(static_cast<const BackupDevice*>(device), output);
    return array;
}

bool History::StreamContent(void* device, int, const ItemSink& sink) {
    ItemOutput output(sink);
    PutEntries(static_cast<const BackupDevice*>(device), output);
    return !output.Stopped();
}

void History::PutEntries(const BackupDevice* device, ItemOutput& output) {
    for (const DatabasePath& file : DatabasePaths(device, DatabaseKey::SafariHistoryPlist)) {
        if (!output.Stopped()) AddHistoryList(file.path.c_str(), output);
    }
    // Only the Manifest.db reader collects History.db; the older backups never carry it.
    for (const DatabasePath& database : DatabasePaths(device, DatabaseKey::SafariHistoryDb)) {
        if (!output.Stopped()) AddHistoryDb(database, output);
    }
    for (const DatabasePath& database : DatabasePaths(device, DatabaseKey::SafariBookmark)) {
        if (!output.Stopped()) AddBookmarkList(database, output);
    }
}

plist_t History::FindDeletedContent(void* device, int) {
    plist_t array = plist_new_array();
    ItemOutput output(array);
    auto* record = static_cast<const BackupDevice*>(device);
    for (const DatabasePath& database : DatabasePaths(record, DatabaseKey::SafariHistoryDb)) {
        SqlitePtr live = OpenBackupDatabase(database.path, database.walPath);
        std::vector<RecoveredRecord> records;
        if (!live || !RecoveredRecords(database, &records)) continue;
        for (auto origin : {RecoveredDatabase::Origin::FreeSpace, RecoveredDatabase::Origin::Wal}) {
            SqlitePtr db =
                RecoveredDatabase::Build(live.get(), records, origin,
                                         {"history_visits", "history_items"}, {"history_items"});
            const uint32_t before = plist_array_get_size(array);
            RunQuery(db.get(), kHistoryQuery, HistoryDbCallback, &output);
            for (uint32_t i = before; i < plist_array_get_size(array); ++i) {
                MarkDeleted(plist_array_get_item(array, i), RecoveredDatabase::OriginName(origin),
                            "");
            }
        }
    }
    return array;
}

void History::AddHistoryList(const char* path, ItemOutput& output) {
    PlistPtr root(ReadPlist(path));
    if (root == nullptr || plist_get_node_type(root.get()) != PLIST_DICT) return;
    plist_t dates = plist_dict_get_item(root.get(), "WebHistoryDates");
    if (dates == nullptr || plist_get_node_type(dates) != PLIST_ARRAY) return;
    uint32_t count = plist_array_get_size(dates);
    for (uint32_t i = 0; i < count && !output.Stopped(); ++i) {
        AddHistoryEntry(plist_array_get_item(dates, i), output);
    }
}

// One element of WebHistoryDates: its first item, whatever the key, is the address; then
// title, date and visit count in the element's own order. An element that is not a
// dictionary, is empty or whose address is not a string adds nothing.
void History::AddHistoryEntry(plist_t entry, ItemOutput& output) {
    if (plist_get_node_type(entry) != PLIST_DICT) return;
    plist_dict_iter rawIter = nullptr;
    plist_dict_new_iter(entry, &rawIter);
    PlistIterPtr iter(rawIter);
    plist_t dict = nullptr;
    plist_t key = nullptr;
    plist_t value = nullptr;
    // Texts are inserted as read (cut at a NUL), never as copied nodes, so the list handed
    // out holds no string whose length disagrees with its bytes.
    while (NextDictEntry(entry, iter.get(), &key, &value)) {
        std::string text;
        if (dict == nullptr) {
            if (!PlistStringText(value, &text)) return;
            dict = plist_new_dict();
            InsertPlistDictString(dict, "url", text.c_str());
            InsertPlistDictString(dict, "type", "history");
        } else if (PlistKeyIs(key, "title") && PlistStringText(value, &text)) {
            InsertPlistDictString(dict, "title", text.c_str());
        } else if (PlistKeyIs(key, "lastVisitedDate") && PlistStringText(value, &text)) {
            InsertDate(dict, text.c_str());
        } else if (PlistKeyIs(key, "visitCount") && plist_get_node_type(value) == PLIST_UINT) {
            plist_dict_set_item(dict, "visitCount", plist_copy(value));
        }
    }
    if (dict != nullptr) output.Put(dict);
}

void History::AddHistoryDb(const DatabasePath& database, ItemOutput& output) {
    SqlitePtr db = OpenBackupDatabase(database.path, database.walPath);
    if (db != nullptr) RunQuery(db.get(), kHistoryQuery, HistoryDbCallback, &output);
}

void History::AddBookmarkList(const DatabasePath& database, ItemOutput& output) {
    SqlitePtr db = OpenBackupDatabase(database.path, database.walPath);
    if (db != nullptr) RunQuery(db.get(), kBookmarkQuery, BookmarkDbCallback, &output);
}

int History::HistoryDbCallback(void* context, int count, char** values, char**) {
    if (count < 4) return 0;
    plist_t dict = plist_new_dict();
    InsertPlistDictString(dict, "url", values[1]);
    InsertPlistDictString(dict, "type", "history");
    InsertPlistDictString(dict, "title", values[0]);
    InsertDate(dict, values[2]);
    int visits = GetZeroIntIsNull(values[3]);
    plist_dict_set_item(dict, "visitCount", plist_new_uint(visits > 0 ? visits : 0));
    return static_cast<ItemOutput*>(context)->Put(dict) ? 0 : 1;
}

int History::BookmarkDbCallback(void* context, int count, char** values, char**) {
    if (count < 3) return 0;
    const char* url = values[1];
    if (url == nullptr || url[0] == '\0' || strcmp(url, "NULL") == 0) return 0;
    plist_t dict = plist_new_dict();
    InsertPlistDictString(dict, "url", url);
    InsertPlistDictString(dict, "type", "bookmark");
    InsertPlistDictString(dict, "title", values[0]);
    InsertDate(dict, values[2]);
    plist_dict_set_item(dict, "visitCount", plist_new_uint(1));
    return static_cast<ItemOutput*>(context)->Put(dict) ? 0 : 1;
}
