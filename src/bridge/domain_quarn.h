/*
 * The program's only contact with libquarn: binds the service table, turns the library's
 * list of backups into Device records and runs the background load of one backup, which
 * converts every content list into program-side records and hands each finished list
 * to the GUI thread as one DhThreadEvent (id = the content type, payload = the RecordList).
 *
 * The library is called on the GUI thread for the listing only, otherwise only by the one
 * content-load worker, never by two threads at once. Whatever a library call throws is
 * logged and taken as its failure result, so it never reaches a worker or the event loop.
 */
#ifndef KELVANE_DOMAIN_QUARN_H
#define KELVANE_DOMAIN_QUARN_H

#include <wx/string.h>

#include <vector>

#include "service/service.h"

class Device;

class DomainQuarn {
  public:
    DomainQuarn() = delete;

    // The library's table; null until InitQuarnService, and again after FreeQuarnService.
    static DataRecoveryService* service;

    // Binds the table; called when the main window is constructed, before anything else here.
    static void InitQuarnService();
    // Releases the table; called when the main window is destroyed. Listed records stay valid.
    static void FreeQuarnService();

    // The events one content load sends: one per kind, one with every kind's content
    // status, and as many again as kinds for their deleted items, where the library gives
    // those.
    static int LoadEventCount();

    // One new Device per backup, in the library's order (empty when there is none or the
    // table is not bound). GUI thread. The devices and the library's records they point to
    // live until the program ends.
    static std::vector<Device*> GetBackupDevices();
    // The same for the backups of any folder: a backup root, or one backup itself. Empty
    // when the folder holds none or the library cannot read other folders.
    static std::vector<Device*> GetBackupDevicesAt(const wxString& folder);

    // Opens a password-protected backup through slot 5 of the table: 0 unlocked (the next
    // content load reads it like any other), 1 wrong password, -1 not readable (also when
    // the table lacks the slot). Takes seconds: the password dialog calls it on a worker,
    // while no other library call runs.
    static int UnlockBackup(BackupDevice* backup, const char* password);
    // Asks an UnlockBackup of backup running on a worker to stop; it then answers 2 within
    // moments. Any thread; harmless when none runs.
    static void StopUnlock(BackupDevice* backup);

    // Run function of the content-load TaskThread; data is a heap LoadTaskObj with device
    // and handler set, deleted here. Queues one DhThreadEvent per kind to the handler, in
    // the order of KindTable::LoadOrder(); each payload is a new, never null
    // RecordList that belongs to the receiver; then one kContentStatusEventId event with
    // every kind's content status, then each kind's deleted items. When the backup's manifest
    // cannot be read it queues one kBackupUnreadableEventId event instead (dh_thread_event.h).
    // Stops between kinds when its task is asked to.
    static void LoadKindData(void* data);

    // Run function of the thumbnail TaskThread; data is a heap ThumbnailTask (handler, grid,
    // the picture list, the first picture to load and the stop flag), deleted here. Sets
    // each picture's thumbnail and queues batches of 20 (DhThreadEvent
    // kThumbnailBatchEventId, string "first:last", payload a new LoadTaskObj with grid and
    // records), then a wxThreadEvent with id kThumbnailsDoneEventId whose payload is the
    // grid (ThumbnailLoad).
    static void LoadImageShow(void* data);
};

#endif
