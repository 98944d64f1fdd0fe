/*
 * The carrier from worker threads to the GUI thread: a thread event with one untyped
 * payload whose meaning the event id gives (a kind's record list for ids 0 to 10, a
 * thumbnail batch for kThumbnailBatchEventId). Always delivered with QueueEvent, which
 * hands the event and what the payload points to over to the receiver.
 */
#ifndef KELVANE_DH_THREAD_EVENT_H
#define KELVANE_DH_THREAD_EVENT_H

#include <wx/event.h>

#include <array>

#include "bridge/kind_table.h"

// The ids of the workers' events besides the content load's, which are the content types.
enum DhThreadEventId {
    // A DhThreadEvent: string "first:last", payload a LoadTaskObj with grid and records.
    kThumbnailBatchEventId = 12,
    // A plain wxThreadEvent whose wxAny payload is the grid (wxGrid*): its thumbnail load
    // has ended, done or stopped, and none of its workers is left.
    kThumbnailsDoneEventId = 13,
    // A plain wxThreadEvent: an export has written what it could.
    kExportFinishedEventId = 14,
    // A plain wxThreadEvent, sent by the content load instead of the kinds: the backup's
    // manifest cannot be read; the event's string is the manifest's file name.
    kBackupUnreadableEventId = 15,
    // A DhThreadEvent whose payload is the ExportBatch that ran, its results filled.
    kExportBatchFinishedEventId = 16,
    // A plain wxThreadEvent, sent by the content load after every live list: its wxAny
    // payload is a ContentStatuses, every kind's content status by content type.
    kContentStatusEventId = 17,
    // A DhThreadEvent whose payload is a kind's DeletedList, sent after every live list:
    // ids kDeletedListEventId + the content type (11 ids).
    kDeletedListEventId = 20,
};

// Every kind's content status (Device::ContentStatus), by content type.
typedef std::array<int, KindTable::kCount> ContentStatuses;

class DhThreadEvent : public wxThreadEvent {
  public:
    DhThreadEvent();
    DhThreadEvent(wxEventType type, int id, void* payload);

    // A clone carries no payload: the payload has one owner, the receiver of the original.
    wxEvent* Clone() const override;

    void* payload;

  private:
    wxDECLARE_DYNAMIC_CLASS(DhThreadEvent);
};

#endif
