/*
 * The notes of a note store's recovered tables (see RecoveredDatabase): note rows and
 * their data rows found in free space, paired again. A freed cell loses its first bytes,
 * and with them often the row's own key, so a note row and its data row are paired by
 * their keys where both survived, else by the note's title being the first line of the
 * data's text when exactly one data row fits; a note row left alone keeps its title and
 * dates without text, a data row left alone gives its text, titled by its first line.
 * Nothing is paired on a guess. Earlier versions of live notes never reach these tables
 * (see RecoveredDatabase).
 */
#ifndef QUARN_RECOVERED_NOTES_H
#define QUARN_RECOVERED_NOTES_H

#include <optional>
#include <string>
#include <vector>

struct sqlite3;

class RecoveredNotes {
  public:
    struct Entry {
        std::optional<std::string> created;   // seconds since 2001 as the row's text
        std::optional<std::string> modified;  // likewise
        std::string title;
        std::string body;
        bool locked = false;  // its data is encrypted: no text
    };

    // The notes of db's ZICCLOUDSYNCINGOBJECT and ZICNOTEDATA tables, note rows first in
    // their order, then the data rows no note row took.
    static std::vector<Entry> Read(sqlite3* db);
};

#endif
