#include "note.h"

#include <sqlite3.h>

#include <string>

#include "backup_database.h"
#include "date_text.h"
#include "note_body_decoder.h"
#include "plist_file.h"
#include "quarn_handles.h"
#include "row_value.h"

namespace {

const char kNoteQuery[] =
    "select t.ZCREATIONDATE,t.ZMODIFICATIONDATE,t.ztitle,b.ZCONTENT from ZNOTE t inner join "
    "ZNOTEBODY b on t.zbody = b.Z_PK";

const char kNoteStoreQuery[] =
    "SELECT a.ZCREATIONDATE, a.ZMODIFICATIONDATE1, a.ZTITLE1, b.ZDATA FROM ZICCLOUDSYNCINGOBJECT "
    "AS a LEFT JOIN ZICNOTEDATA AS b ON a.ZNOTEDATA=b.Z_PK ORDER BY a.ZMODIFICATIONDATE1 desc";

// Local date-time text of a date column in seconds since 2001; "" for a null column.
std::string DateText(const char* column) {
    if (column == nullptr) return "";
    return Kind::TakeText(Convert2001GMTtoDate(GetZeroIntIsNull(column)));
}

void AppendNote(plist_t array, const char* created, const char* modified, const char* title,
                const char* body) {
    plist_t dict = plist_new_dict();
    InsertPlistDictString(dict, "create_date", DateText(created).c_str());
    InsertPlistDictString(dict, "modify_date", DateText(modified).c_str());
    InsertPlistDictString(dict, "title", title);
    InsertPlistDictString(dict, "body", body);
    plist_array_append_item(array, dict);
}

const char* ColumnText(sqlite3_stmt* statement, int column) {
    return reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
}

}  // namespace

Note::Note() = default;
Note::~Note() = default;

plist_t Note::FindContent(void* device, int) {
    plist_t array = plist_new_array();
    auto* record = static_cast<const BackupDevice*>(device);
    for (const std::string& path : DatabasePaths(record, DatabaseKey::Note)) {
        AddNoteList(path.c_str(), array);
    }
    for (const std::string& path : DatabasePaths(record, DatabaseKey::NoteStore)) {
        AddNoteStoreList(path.c_str(), array);
    }
    return array;
}

void Note::AddNoteList(const char* path, plist_t array) {
    SqlitePtr db = OpenBackupDatabase(path);
    if (db == nullptr) return;
    RunQuery(db.get(), kNoteQuery, NoteDbCallback, array);
}

int Note::NoteDbCallback(void* context, int count, char** values, char**) {
    if (count < 4) return 0;
    AppendNote(static_cast<plist_t>(context), values[0], values[1], values[2], values[3]);
    return 0;
}

void Note::AddNoteStoreList(const char* path, plist_t array) {
    SqlitePtr db = OpenBackupDatabase(path);
    if (db == nullptr) return;
    sqlite3_stmt* raw = nullptr;
    int prepared = sqlite3_prepare_v2(db.get(), kNoteStoreQuery, -1, &raw, nullptr);
    StatementPtr statement(raw);
    if (prepared != SQLITE_OK) return;
    std::string document;
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        // Folders, accounts and attachments share the table but carry no note data.
        auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(statement.get(), 3));
        auto size = static_cast<size_t>(sqlite3_column_bytes(statement.get(), 3));
        std::string body;
        if (!NoteBodyDecoder::Inflate(blob, size, &document) ||
            !NoteBodyDecoder::ExtractText(document, &body)) {
            continue;
        }
        AppendNote(array, ColumnText(statement.get(), 0), ColumnText(statement.get(), 1),
                   ColumnText(statement.get(), 2), body.c_str());
    }
}
