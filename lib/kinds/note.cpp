#include "kinds/note.h"

#include <sqlite3.h>

#include <string>

#include "base/backup_database.h"
#include "base/date_text.h"
#include "base/plist_file.h"
#include "base/quarn_handles.h"
#include "base/row_value.h"
#include "kinds/note_body_decoder.h"
#include "kinds/recovered_database.h"
#include "kinds/recovered_notes.h"

namespace {

const char kNoteQuery[] =
    "select t.ZCREATIONDATE,t.ZMODIFICATIONDATE,t.ztitle,b.ZCONTENT from ZNOTE t inner join "
    "ZNOTEBODY b on t.zbody = b.Z_PK";

// The store's rows, with what later stores add after the four columns: the creation
// dates that take over when ZCREATIONDATE is NULL (ZCREATIONDATE1, then ZCREATIONDATE3 of
// iOS 15 and later) and the password flag. Tried newest first, each with the columns that
// say whether a note was deleted and then without them; a store lacking a column fails to
// prepare the query and the next one is tried, the plain four columns last.
const char* const kNoteStoreColumns[] = {
    ("SELECT a.ZCREATIONDATE, a.ZMODIFICATIONDATE1, a.ZTITLE1, b.ZDATA, a.ZCREATIONDATE1, "
     "a.ZCREATIONDATE3, a.ZISPASSWORDPROTECTED"),
    ("SELECT a.ZCREATIONDATE, a.ZMODIFICATIONDATE1, a.ZTITLE1, b.ZDATA, a.ZCREATIONDATE1, NULL, "
     "a.ZISPASSWORDPROTECTED"),
    ("SELECT a.ZCREATIONDATE, a.ZMODIFICATIONDATE1, a.ZTITLE1, b.ZDATA, NULL, NULL, "
     "a.ZISPASSWORDPROTECTED"),
    "SELECT a.ZCREATIONDATE, a.ZMODIFICATIONDATE1, a.ZTITLE1, b.ZDATA, NULL, NULL, NULL",
};
// A note the user deleted stays in the store for about 30 days, in the folder of type 1
// ("Recently Deleted"); one marked for deletion is on its way out. Neither shows on the
// phone among the notes.
const char kDeletionColumns[] =
    ", coalesce(a.ZMARKEDFORDELETION, 0), (SELECT f.ZFOLDERTYPE FROM ZICCLOUDSYNCINGOBJECT AS f "
    "WHERE f.Z_PK = a.ZFOLDER)";
const char kNoteStoreRows[] =
    " FROM ZICCLOUDSYNCINGOBJECT AS a LEFT JOIN ZICNOTEDATA AS b ON a.ZNOTEDATA=b.Z_PK ORDER BY "
    "a.ZMODIFICATIONDATE1 desc";
const int kRecentlyDeletedFolder = 1;
const char kRecentlyDeleted[] = "recently-deleted";

// The columns of the queries above.
enum StoreColumn {
    kCreated = 0,
    kModified,
    kTitle,
    kData,
    kCreated1,
    kCreated3,
    kLocked,
    kMarkedForDeletion,
    kFolderType
};

// Local date-time text of a date column in seconds since 2001; "" for a null column.
std::string DateText(const char* column) {
    if (column == nullptr) return "";
    return Kind::TakeText(Convert2001GMTtoDate(GetZeroIntIsNull(column)));
}

// The same date as an instant in ISO 8601 (UTC); "" for a null column.
std::string IsoText(const char* column) {
    if (column == nullptr) return "";
    return Kind::TakeText(Iso2001Instant(GetZeroIntIsNull(column)));
}

plist_t NoteDict(const char* created, const char* modified, const char* title, const char* body,
                 bool locked = false) {
    plist_t dict = plist_new_dict();
    InsertPlistDictString(dict, "create_date", DateText(created).c_str());
    InsertPlistDictString(dict, "modify_date", DateText(modified).c_str());
    InsertPlistDictString(dict, "create_date_iso", IsoText(created).c_str());
    InsertPlistDictString(dict, "modify_date_iso", IsoText(modified).c_str());
    InsertPlistDictString(dict, "title", title);
    InsertPlistDictString(dict, "body", body);
    if (locked) InsertPlistDictString(dict, "locked", "1");
    return dict;
}

const char* ColumnText(sqlite3_stmt* statement, int column) {
    if (column >= sqlite3_column_count(statement)) return nullptr;
    return reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
}

// The first creation date column that is not NULL.
const char* CreationDate(sqlite3_stmt* statement) {
    for (int column : {kCreated, kCreated1, kCreated3}) {
        if (const char* text = ColumnText(statement, column)) return text;
    }
    return nullptr;
}

bool IsLocked(sqlite3_stmt* statement) {
    return kLocked < sqlite3_column_count(statement) &&
           sqlite3_column_int64(statement, kLocked) == 1;
}

bool IsDeleted(sqlite3_stmt* statement) {
    return kFolderType < sqlite3_column_count(statement) &&
           (sqlite3_column_int64(statement, kMarkedForDeletion) != 0 ||
            sqlite3_column_int64(statement, kFolderType) == kRecentlyDeletedFolder);
}

StatementPtr PrepareStoreQuery(sqlite3* db) {
    for (const char* columns : kNoteStoreColumns) {
        for (const char* deletion : {kDeletionColumns, ""}) {
            const std::string query = std::string(columns) + deletion + kNoteStoreRows;
            sqlite3_stmt* raw = nullptr;
            int prepared = sqlite3_prepare_v2(db, query.c_str(), -1, &raw, nullptr);
            StatementPtr statement(raw);
            if (prepared == SQLITE_OK) return statement;
        }
    }
    return nullptr;
}

}  // namespace

Note::Note() = default;
Note::~Note() = default;

plist_t Note::FindContent(void* device, int) {
    plist_t array = plist_new_array();
    ItemOutput output(array);
    PutNotes(static_cast<const BackupDevice*>(device), output);
    return array;
}

bool Note::StreamContent(void* device, int, const ItemSink& sink) {
    ItemOutput output(sink);
    PutNotes(static_cast<const BackupDevice*>(device), output);
    return !output.Stopped();
}

void Note::PutNotes(const BackupDevice* device, ItemOutput& output) {
    for (const DatabasePath& database : DatabasePaths(device, DatabaseKey::Note)) {
        AddNoteList(database, output);
        if (output.Stopped()) return;
    }
    for (const DatabasePath& database : DatabasePaths(device, DatabaseKey::NoteStore)) {
        AddNoteStoreList(database, output);
        if (output.Stopped()) return;
    }
}

plist_t Note::FindDeletedContent(void* device, int) {
    plist_t array = plist_new_array();
    ItemOutput output(array);
    auto* record = static_cast<const BackupDevice*>(device);
    const std::vector<DatabasePath> databases = DatabasePaths(record, DatabaseKey::NoteStore);
    for (const DatabasePath& database : databases) {
        AddNoteStoreList(database, output, Listing::Deleted);
    }
    for (const DatabasePath& database : databases) AddRecoveredNotes(database, output);
    return array;
}

void Note::AddRecoveredNotes(const DatabasePath& database, ItemOutput& output) {
    SqlitePtr live = OpenBackupDatabase(database.path, database.walPath);
    std::vector<RecoveredRecord> records;
    if (!live || !RecoveredRecords(database, &records)) return;
    for (auto origin : {RecoveredDatabase::Origin::FreeSpace, RecoveredDatabase::Origin::Wal}) {
        SqlitePtr db = RecoveredDatabase::Build(live.get(), records, origin,
                                                {"ZICCLOUDSYNCINGOBJECT", "ZICNOTEDATA"});
        for (const RecoveredNotes::Entry& entry : RecoveredNotes::Read(db.get())) {
            plist_t note = NoteDict(entry.created ? entry.created->c_str() : nullptr,
                                    entry.modified ? entry.modified->c_str() : nullptr,
                                    entry.title.c_str(), entry.body.c_str(), entry.locked);
            MarkDeleted(note, RecoveredDatabase::OriginName(origin), "");
            output.Put(note);
        }
    }
}

void Note::AddNoteList(const DatabasePath& database, ItemOutput& output) {
    SqlitePtr db = OpenBackupDatabase(database.path, database.walPath);
    if (db == nullptr) return;
    RunQuery(db.get(), kNoteQuery, NoteDbCallback, &output);
}

int Note::NoteDbCallback(void* context, int count, char** values, char**) {
    if (count < 4) return 0;
    auto* output = static_cast<ItemOutput*>(context);
    return output->Put(NoteDict(values[0], values[1], values[2], values[3])) ? 0 : 1;
}

void Note::AddNoteStoreList(const DatabasePath& database, ItemOutput& output, Listing listing) {
    SqlitePtr db = OpenBackupDatabase(database.path, database.walPath);
    if (db != nullptr) ReadNoteStore(db.get(), output, listing);
}

uint32_t Note::ReadNoteStore(sqlite3* db, ItemOutput& output, Listing listing) {
    const size_t before = output.Count();
    StatementPtr statement = PrepareStoreQuery(db);
    if (statement == nullptr) return 0;
    std::string document;
    while (!output.Stopped() && sqlite3_step(statement.get()) == SQLITE_ROW) {
        sqlite3_stmt* row = statement.get();
        if (IsDeleted(row) != (listing == Listing::Deleted)) continue;
        // Folders, accounts and attachments share the table but carry no note data.
        auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(row, kData));
        auto size = static_cast<size_t>(sqlite3_column_bytes(row, kData));
        // A locked note's data is encrypted: it is listed without its text.
        if (blob != nullptr && size != 0 && IsLocked(row)) {
            plist_t note = NoteDict(CreationDate(row), ColumnText(row, kModified),
                                    ColumnText(row, kTitle), "", true);
            if (listing == Listing::Deleted) MarkDeleted(note, kRecentlyDeleted, "");
            output.Put(note);
            continue;
        }
        std::string body;
        if (!NoteBodyDecoder::Inflate(blob, size, &document) ||
            !NoteBodyDecoder::ExtractText(document, &body)) {
            continue;
        }
        plist_t note = NoteDict(CreationDate(row), ColumnText(row, kModified),
                                ColumnText(row, kTitle), body.c_str());
        if (listing == Listing::Deleted) MarkDeleted(note, kRecentlyDeleted, "");
        output.Put(note);
    }
    return static_cast<uint32_t>(output.Count() - before);
}
