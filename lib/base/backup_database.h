/*
 * The one way the library opens a SQLite file of a backup: read-only and immutable, so
 * nothing is ever written next to it (no journal, no -wal or -shm), it opens from
 * read-only media, and a WAL-mode database opens without its side files.
 */
#ifndef QUARN_BACKUP_DATABASE_H
#define QUARN_BACKUP_DATABASE_H

#include <atomic>
#include <string>

#include "base/quarn_handles.h"

// Opens the database at path. Returns null when it cannot be opened or is not a regular
// file (a link or a FIFO in its place); a missing file is never created.
SqlitePtr OpenBackupDatabase(const std::string& path);

// Makes every statement that this thread runs on a database opened here stop, as if
// interrupted (SQLITE_INTERRUPT), soon after *stop turns true; null: never. For lists
// prepared ahead that nobody will take: a query under way, its sort included, ends within
// a few thousand steps.
void StopQueriesWhen(const std::atomic<bool>* stop);

#endif
