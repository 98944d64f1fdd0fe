/*
 * The program's record of one backup: the identity texts the backup list shows, the
 * library's own record (used for every later library call) and, once the content load has
 * run, one record list per content kind plus the grid that shows each kind.
 *
 * A device, its lists, records and grids live until the program ends; the library's record
 * is not owned and never freed.
 */
#ifndef KELVANE_DEVICE_H
#define KELVANE_DEVICE_H

#include <wx/string.h>

#include <cstdint>

#include "base/vq_base.h"
#include "bridge/record_list.h"
#include "service/service.h"

class wxGrid;

class Device : public VqBase {
  public:
    ~Device() override;

    // The slot of a kind's list, by iDeviceContentType (0 to 10); null for any other value.
    RecordList** ListSlot(int type);
    // The slot of a kind's grid, by iDeviceContentType (0 to 10); null for any other value.
    wxGrid** GridSlot(int type);
    // A device counts as loaded once its call-history list has arrived.
    bool IsLoaded() const { return callHistoryList != nullptr; }

    wxString deviceName;
    wxString lastBackupDate;
    wxString serialNumber;
    wxString productName;
    wxString productType;
    wxString productVersion;
    wxString uniqueIdentifier;
    int32_t isEncrypted = 0;
    BackupDevice* backup = nullptr;  // not owned

    // One list per kind, in iDeviceContentType order; null until its load event arrives.
    RecordList* callHistoryList = nullptr;
    RecordList* contactList = nullptr;
    RecordList* smsList = nullptr;
    RecordList* smsAttachmentList = nullptr;
    RecordList* noteList = nullptr;
    RecordList* safariList = nullptr;
    RecordList* calendarList = nullptr;
    RecordList* reminderList = nullptr;
    RecordList* voiceMemoList = nullptr;
    RecordList* cameraRollList = nullptr;
    RecordList* photoList = nullptr;

    // One grid per kind, children of the content browser; null until first shown.
    wxGrid* callHistoryGrid = nullptr;
    wxGrid* contactGrid = nullptr;
    wxGrid* smsGrid = nullptr;
    wxGrid* noteGrid = nullptr;
    wxGrid* safariGrid = nullptr;
    wxGrid* calendarGrid = nullptr;
    wxGrid* reminderGrid = nullptr;
    wxGrid* voiceMemoGrid = nullptr;
    wxGrid* cameraRollGrid = nullptr;
    wxGrid* photoGrid = nullptr;
    wxGrid* smsAttachmentGrid = nullptr;
};

#endif
