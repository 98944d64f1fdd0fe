/*
 * Notes extractor: every note of the older notes.sqlite (bodies stored as text, usually
 * HTML) and of the newer NoteStore.sqlite (gzip bodies holding a serialized document,
 * decoded by NoteBodyDecoder). A password-protected note of the store is listed with its
 * title and dates, an empty body and "locked" = "1"; its text stays encrypted. Direct
 * style: each request reads the databases again and hands back a new array, empty when
 * the backup holds no note.
 */
#ifndef QUARN_NOTE_H
#define QUARN_NOTE_H

#include "kinds/kind.h"

class Note : public Kind {
  public:
    Note();
    ~Note() override;

    // flag is ignored. Returns a new array (never null) that the caller frees.
    plist_t FindContent(void* device, int flag) override;

    // Append one dictionary per note of the database at path to array; a database that
    // cannot be opened or queried appends nothing.
    static void AddNoteList(const char* path, plist_t array);
    static void AddNoteStoreList(const char* path, plist_t array);

    // Row callback of the older query; context is the array. Always returns 0.
    static int NoteDbCallback(void* context, int count, char** values, char** names);
};

#endif
