/*
 * The one way the library opens a SQLite file of a backup: read-only and immutable, so
 * nothing is ever written next to it (no journal, no -wal or -shm), it opens from
 * read-only media, and a WAL-mode database opens without its side files.
 */
#ifndef QUARN_BACKUP_DATABASE_H
#define QUARN_BACKUP_DATABASE_H

#include <string>

#include "base/quarn_handles.h"

// Opens the database at path. Returns null when it cannot be opened or is not a regular
// file (a link or a FIFO in its place); a missing file is never created. A statement run
// on it stops, as if interrupted (SQLITE_INTERRUPT), within a few thousand steps (its
// sort included) once the running thread's stop is requested (ThreadStop).
SqlitePtr OpenBackupDatabase(const std::string& path);

// Opens the database at path as its write-ahead log at walPath (a backup file of its own)
// leaves it once applied, from a copy in memory (see WalImage), read-only. An empty
// walPath, or a log that holds no valid commit, opens path as above.
SqlitePtr OpenBackupDatabase(const std::string& path, const std::string& walPath);

#endif
