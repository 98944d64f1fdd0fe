/*
 * Slot 7 of the service table: the deleted and overwritten records of one SQLite file.
 */
#ifndef QUARN_DATABASE_RECOVERY_H
#define QUARN_DATABASE_RECOVERY_H

#include "service/service.h"

// An array of one dictionary per record, NULL when path is not a SQLite database. See
// service.h for the keys.
plist_t RecoverDatabaseRecords(const char* path);

#endif
