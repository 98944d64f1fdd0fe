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

// The kind's deleted items as a new list owned by the caller (plist_free): those the
// phone keeps after deletion, with "deleted_from" and, where known, "deleted_date". Empty
// when there are none; null for a type above 10 or an unanalysed record. It reads nothing
// a live list keeps, so the kind's preparation on another thread may go on meanwhile.
plist_t GetDeletedContentList(BackupDevice* device, iDeviceContentType type);

// Slot 12: hands each item of GetContentList's list to record as it is made (see
// service.h): 0 read to its end, 1 stopped by record, -1 not served.
int StreamContentList(BackupDevice* device, iDeviceContentType type,
                      int (*record)(void* context, plist_t item), void* context);

// Releases every record from list along next, with all it owns. Null does nothing.
void FreeBackupDevice(BackupDevice* list);

#endif
