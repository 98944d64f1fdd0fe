/*
 * Slots 1 to 3 of the service table: analysing one listed backup (its manifest reader and
 * the extractors of the kind table, ContentKinds), handing out its content lists, and
 * releasing records. None lets an exception out: it is logged and the operation gives its
 * failure result (0, null).
 */
#ifndef QUARN_BACKUP_ANALYSIS_H
#define QUARN_BACKUP_ANALYSIS_H

#include "service/service.h"

// Creates the record's manifest reader and extractors (releasing those of an earlier
// analysis) and reads the manifest. Returns 1 when the manifest was read, else 0; the
// record is analysed either way. Null or a record without backupPath gives 0.
int AnalyzeBackup(BackupDevice* device);

// AnalyzeBackup that tests every backup file while reading the manifest and drops the
// absent ones at once, the plain way: for comparing its lists with those of AnalyzeBackup,
// which tests each file only when a list needs it.
int AnalyzeBackupTestingEveryFile(BackupDevice* device);

// A new content list owned by the caller (plist_free), or null for a type the kind table
// lacks, an unanalysed record or a kind that has nothing. Once a second kind has been
// asked for, the kinds not yet asked are prepared ahead on the other cores; the lists are
// the same.
plist_t GetContentList(BackupDevice* device, iDeviceContentType type);

// Releases every record from list along next, with all it owns. Null does nothing.
void FreeBackupDevice(BackupDevice* list);

#endif
