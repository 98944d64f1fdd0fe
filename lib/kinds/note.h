/*
 * Notes extractor: every note of the older notes.sqlite (bodies stored as text, usually
 * HTML) and of the newer NoteStore.sqlite (gzip bodies holding a serialized document,
 * decoded by NoteBodyDecoder). Notes of the store's Recently Deleted folder, and those
 * marked for deletion, form the deleted list instead. A password-protected note of the store is
 * listed with its title and dates, an empty body and "locked" = "1"; its text stays encrypted.
 * Direct style: each request reads the databases again and hands back a new array, empty when the
 * backup holds no note.
 */
#ifndef QUARN_NOTE_H
#define QUARN_NOTE_H

#include <cstdint>
#include <string>

#include "kinds/kind.h"

class Note : public Kind {
  public:
    Note();
    ~Note() override;

    // flag is ignored. Returns a new array (never null) that the caller frees.
    plist_t FindContent(void* device, int flag) override;
    bool StreamContent(void* device, int flag, const ItemSink& sink) override;

    // The notes of the store's Recently Deleted folder and those marked for deletion, then
    // those the recovery engine finds in the store's free space and -wal page images.
    plist_t FindDeletedContent(void* device, int flag) override;

    // Which notes of a store a reading takes: those the phone shows, or those in its
    // Recently Deleted folder or marked for deletion.
    enum class Listing { Live, Deleted };

    // Put one dictionary per note of the database to output; a database that cannot be
    // opened or queried puts nothing. A stopped output ends the reading.
    static void AddNoteList(const DatabasePath& database, ItemOutput& output);
    static void AddNoteStoreList(const DatabasePath& database, ItemOutput& output,
                                 Listing listing = Listing::Live);
    // The notes of an open store, as AddNoteStoreList; returns how many it put.
    static uint32_t ReadNoteStore(sqlite3* db, ItemOutput& output, Listing listing);

    // Row callback of the older query; context is the ItemOutput. Returns 1 once it is
    // stopped, else 0.
    static int NoteDbCallback(void* context, int count, char** values, char** names);

  private:
    // Every live note of the device's databases, in list order.
    static void PutNotes(const BackupDevice* device, ItemOutput& output);
    // Puts the notes the recovery engine finds in the store.
    static void AddRecoveredNotes(const DatabasePath& database, ItemOutput& output);
};

#endif
