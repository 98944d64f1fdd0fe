#include "kinds/recovered_notes.h"

#include <sqlite3.h>

#include <cstdint>

#include "base/quarn_handles.h"
#include "kinds/note_body_decoder.h"

namespace {

// Note rows: the ones with a title (folders and accounts keep theirs elsewhere), tried
// with the columns later stores add, then without them.
const char* const kNoteRowQueries[] = {
    ("select Z_PK, ZNOTEDATA, coalesce(ZCREATIONDATE, ZCREATIONDATE1, ZCREATIONDATE3), "
     "ZMODIFICATIONDATE1, ZTITLE1, ZISPASSWORDPROTECTED from ZICCLOUDSYNCINGOBJECT where ZTITLE1 "
     "is not null order by rowid"),
    ("select Z_PK, ZNOTEDATA, coalesce(ZCREATIONDATE, ZCREATIONDATE1), ZMODIFICATIONDATE1, "
     "ZTITLE1, ZISPASSWORDPROTECTED from ZICCLOUDSYNCINGOBJECT where ZTITLE1 is not null order by "
     "rowid"),
    ("select Z_PK, ZNOTEDATA, ZCREATIONDATE, ZMODIFICATIONDATE1, ZTITLE1, NULL from "
     "ZICCLOUDSYNCINGOBJECT where ZTITLE1 is not null order by rowid"),
};
const char kDataRowQuery[] =
    "select Z_PK, ZNOTE, ZDATA from ZICNOTEDATA where ZDATA is not null order by rowid";

struct NoteRow {
    std::optional<int64_t> key;
    std::optional<int64_t> dataKey;
    RecoveredNotes::Entry entry;
    int data = -1;  // the data row paired with it
};

struct DataRow {
    std::optional<int64_t> key;
    std::optional<int64_t> noteKey;
    std::string text;  // "" when it does not inflate to a note's text
    bool taken = false;
};

std::optional<int64_t> Key(sqlite3_stmt* row, int column) {
    if (sqlite3_column_type(row, column) != SQLITE_INTEGER) return std::nullopt;
    return sqlite3_column_int64(row, column);
}

std::optional<std::string> Number(sqlite3_stmt* row, int column) {
    const unsigned char* text = sqlite3_column_text(row, column);
    if (text == nullptr) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(text));
}

StatementPtr Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    int prepared = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    StatementPtr statement(raw);
    return prepared == SQLITE_OK ? std::move(statement) : nullptr;
}

std::vector<NoteRow> ReadNoteRows(sqlite3* db) {
    std::vector<NoteRow> notes;
    for (const char* query : kNoteRowQueries) {
        StatementPtr statement = Prepare(db, query);
        if (statement == nullptr) continue;
        sqlite3_stmt* row = statement.get();
        while (sqlite3_step(row) == SQLITE_ROW) {
            NoteRow note;
            note.key = Key(row, 0);
            note.dataKey = Key(row, 1);
            note.entry.created = Number(row, 2);
            note.entry.modified = Number(row, 3);
            const unsigned char* title = sqlite3_column_text(row, 4);
            note.entry.title = title != nullptr ? reinterpret_cast<const char*>(title) : "";
            note.entry.locked = sqlite3_column_int64(row, 5) == 1;
            notes.push_back(std::move(note));
        }
        break;
    }
    return notes;
}

std::vector<DataRow> ReadDataRows(sqlite3* db) {
    std::vector<DataRow> data;
    StatementPtr statement = Prepare(db, kDataRowQuery);
    if (statement == nullptr) return data;
    sqlite3_stmt* row = statement.get();
    std::string document;
    while (sqlite3_step(row) == SQLITE_ROW) {
        DataRow item;
        item.key = Key(row, 0);
        item.noteKey = Key(row, 1);
        auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(row, 2));
        auto size = static_cast<size_t>(sqlite3_column_bytes(row, 2));
        // A body cut short gives the text up to the cut.
        if (!NoteBodyDecoder::Inflate(blob, size, &document) ||
            !NoteBodyDecoder::ExtractText(document, &item.text)) {
            item.text.clear();
        }
        data.push_back(std::move(item));
    }
    return data;
}

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

bool KeysMatch(const NoteRow& note, const DataRow& data) {
    return (note.dataKey && data.key && *note.dataKey == *data.key) ||
           (note.key && data.noteKey && *note.key == *data.noteKey);
}

// The one untaken data row whose text begins with the note's title as its own line.
int ByTitle(const NoteRow& note, const std::vector<DataRow>& data) {
    if (note.entry.title.empty()) return -1;
    int found = -1;
    for (size_t d = 0; d < data.size(); ++d) {
        if (data[d].taken || data[d].text.empty() || FirstLine(data[d].text) != note.entry.title) {
            continue;
        }
        if (found >= 0) return -1;
        found = static_cast<int>(d);
    }
    return found;
}

void Pair(std::vector<NoteRow>& notes, std::vector<DataRow>& data) {
    for (NoteRow& note : notes) {
        for (size_t d = 0; d < data.size() && note.data < 0; ++d) {
            if (!data[d].taken && KeysMatch(note, data[d])) note.data = static_cast<int>(d);
        }
        if (note.data >= 0) data[note.data].taken = true;
    }
    for (NoteRow& note : notes) {
        if (note.data >= 0) continue;
        note.data = ByTitle(note, data);
        if (note.data >= 0) data[note.data].taken = true;
    }
}

}  // namespace

std::vector<RecoveredNotes::Entry> RecoveredNotes::Read(sqlite3* db) {
    std::vector<NoteRow> notes = ReadNoteRows(db);
    std::vector<DataRow> data = ReadDataRows(db);
    Pair(notes, data);
    std::vector<Entry> entries;
    for (NoteRow& note : notes) {
        if (note.data >= 0 && !note.entry.locked) note.entry.body = data[note.data].text;
        entries.push_back(std::move(note.entry));
    }
    for (DataRow& item : data) {
        if (item.taken || item.text.empty()) continue;
        Entry entry;
        entry.title = FirstLine(item.text);
        entry.body = std::move(item.text);
        entries.push_back(std::move(entry));
    }
    return entries;
}
