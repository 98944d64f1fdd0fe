/*
 * The texts that mark deleted items in the reports and conversation pages, in UTF-8, taken
 * from the catalogue on the GUI thread before an export starts, as the other report texts
 * are: the column title, where an item was found, and the mark of a deleted message.
 */
#ifndef KELVANE_DELETED_WORDS_H
#define KELVANE_DELETED_WORDS_H

#include <string>

struct DeletedWords {
    std::string column;           // "Deleted"
    std::string recentlyDeleted;  // where an item was found, by the library's word
    std::string freeSpace;
    std::string wal;
    std::string mark;  // "Deleted (%s)", %s where it was found

    // Every text from the current catalogue.
    static DeletedWords Translated();
    bool empty() const { return column.empty(); }
    // Where an item was found ("recently-deleted", "free-space", "wal" as the library says),
    // in these words; the library's word for any other, empty for none.
    std::string From(const std::string& from) const;
    // The mark of a deleted message found there.
    std::string Mark(const std::string& from) const;
};

#endif
