/*
 * One device database as an extractor opens it: the readable path of its backup file and,
 * when the backup holds the database's write-ahead log as a record of its own (the device
 * had not checkpointed when the backup was taken), the readable path of that log. The
 * backup stores every file under a name of its own, so the log never lies beside the
 * database and has to be handed over with it.
 */
#ifndef QUARN_DATABASE_PATH_H
#define QUARN_DATABASE_PATH_H

#include <string>

struct DatabasePath {
    std::string path;
    std::string walPath;  // "" when the backup holds no log of the database
};

#endif
