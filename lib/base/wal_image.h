/*
 * A database as it stands once its write-ahead log is applied, for the backups that hold
 * a database's "-wal" as a file of its own (the device had not checkpointed when the
 * backup was taken). SQLite applies a log only to a file it may write beside, so the
 * committed state is put together here, in memory: the main file, overlaid with the last
 * valid frame of each page up to the log's last valid commit, marked as a rollback-journal
 * database so that an in-memory connection reads it. A frame is valid while its salts are
 * the log header's and the running checksum matches; the first frame that fails ends the
 * log's history, and frames after the last commit were never committed. A log that is
 * not one (bad magic, another page size, no commit) leaves the main file as it is.
 *
 * Costs the database's size in memory, once per opening; only databases with a log pay it.
 */
#ifndef QUARN_WAL_IMAGE_H
#define QUARN_WAL_IMAGE_H

#include <cstdint>
#include <string>

class WalImage {
  public:
    // Sets *image to the committed state of the database at dbPath with the log at
    // walPath applied. False, *image unspecified, when either is not a readable regular
    // file or the database file is not a SQLite database; a log that holds no valid commit
    // gives the main file's bytes. *applied tells whether the log changed anything.
    static bool Build(const std::string& dbPath, const std::string& walPath, std::string* image,
                      bool* applied);
};

#endif
