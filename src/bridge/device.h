/*
 * The program's record of one backup: the identity texts the backup list shows, the
 * library's own record (used for every later library call) and, once the content load has
 * run, one record list per content kind plus the grid that shows each kind, one slot per
 * kind of the kind table.
 *
 * A device, its lists, records and grids live until the program ends; the library's record
 * is not owned and never freed.
 */
#ifndef KELVANE_DEVICE_H
#define KELVANE_DEVICE_H

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/vq_base.h"
#include "bridge/conversations_with_deleted.h"
#include "bridge/deleted_list.h"
#include "bridge/kind_table.h"
#include "bridge/record_list.h"
#include "service/service.h"

class wxGrid;

class Device : public VqBase {
  public:
    Device() = default;
    // The named slots below refer into this device's own arrays.
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    ~Device() override;

    // The slot of a kind's list, by iDeviceContentType; null for a value the kind table
    // does not know.
    RecordList** ListSlot(int type);
    // The slot of a kind's grid, by iDeviceContentType; null for a value the kind table
    // does not know.
    wxGrid** GridSlot(int type);
    // The slot of a kind's deleted items, by iDeviceContentType; null for a value the kind
    // table does not know. The slot stays null until the kind's deleted items arrive.
    DeletedList** DeletedSlot(int type);

    // The kind's live records followed by its deleted ones (made on first use, once both
    // have arrived, and kept), and the slot of the grid that shows them; null for a value
    // the kind table does not know, or while either list is still on its way.
    // Messages: a live conversation with deleted messages is one conversation holding both
    // (ConversationsWithDeleted), and only the deleted conversations of their own follow.
    RecordList* WithDeleted(int type);
    wxGrid** WithDeletedGridSlot(int type);
    // How many live records WithDeleted(type) begins with, and where each deleted record
    // after them was found (null while WithDeleted(type) is).
    size_t WithDeletedLiveCount(int type);
    const std::vector<std::string>* WithDeletedFrom(int type);

    // Whether a kind's list is all the backup holds, in the library's words
    // (GetContentStatus): 0 read, 1 no database of the kind, 2 damaged, 3 not decrypted;
    // 0 for a kind whose list has not arrived or a value the kind table does not know.
    int ContentStatus(int type) const;
    void SetContentStatus(int type, int status);

    // A device counts as loaded once its call-history list has arrived.
    bool IsLoaded() const { return lists_[CT_CALL_HISTORY] != nullptr; }

    wxString deviceName;
    wxString lastBackupDate;
    wxString serialNumber;
    wxString productName;
    wxString productType;
    wxString productVersion;
    wxString uniqueIdentifier;
    int32_t isEncrypted = 0;
    BackupDevice* backup = nullptr;  // not owned

  private:
    // One list per kind, by content type; null until its load event arrives.
    RecordList* lists_[KindTable::kCount] = {};
    // One grid per kind, children of the content browser; null until first shown.
    wxGrid* grids_[KindTable::kCount] = {};
    // Per kind: its deleted items, the live and deleted records in one list, and the grid
    // of that list; null until they arrive, are asked for, or are shown.
    DeletedList* deleted_[KindTable::kCount] = {};
    RecordList* withDeleted_[KindTable::kCount] = {};
    wxGrid* withDeletedGrids_[KindTable::kCount] = {};
    int statuses_[KindTable::kCount] = {};
    std::unique_ptr<ConversationsWithDeleted> conversations_;  // the messages' WithDeleted

  public:
    // The slots under the names the design gives them (a new kind needs no name here).
    RecordList*& callHistoryList = lists_[CT_CALL_HISTORY];
    RecordList*& contactList = lists_[CT_CONTACT];
    RecordList*& smsList = lists_[CT_SMS];
    RecordList*& smsAttachmentList = lists_[CT_SMS_ATTACHMENT];
    RecordList*& noteList = lists_[CT_NOTE];
    RecordList*& safariList = lists_[CT_SAFARI];
    RecordList*& calendarList = lists_[CT_CALENDAR];
    RecordList*& reminderList = lists_[CT_REMINDER];
    RecordList*& voiceMemoList = lists_[CT_VOICE_MEMO];
    RecordList*& cameraRollList = lists_[CT_CAMERA_ROLL];
    RecordList*& photoList = lists_[CT_PHOTO];

    wxGrid*& callHistoryGrid = grids_[CT_CALL_HISTORY];
    wxGrid*& contactGrid = grids_[CT_CONTACT];
    wxGrid*& smsGrid = grids_[CT_SMS];
    wxGrid*& noteGrid = grids_[CT_NOTE];
    wxGrid*& safariGrid = grids_[CT_SAFARI];
    wxGrid*& calendarGrid = grids_[CT_CALENDAR];
    wxGrid*& reminderGrid = grids_[CT_REMINDER];
    wxGrid*& voiceMemoGrid = grids_[CT_VOICE_MEMO];
    wxGrid*& cameraRollGrid = grids_[CT_CAMERA_ROLL];
    wxGrid*& photoGrid = grids_[CT_PHOTO];
    wxGrid*& smsAttachmentGrid = grids_[CT_SMS_ATTACHMENT];
};

#endif
