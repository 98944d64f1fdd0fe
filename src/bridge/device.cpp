#include "bridge/device.h"

Device::~Device() = default;

RecordList** Device::ListSlot(int type) {
    switch (type) {
        case CT_CALL_HISTORY:
            return &callHistoryList;
        case CT_CONTACT:
            return &contactList;
        case CT_SMS:
            return &smsList;
        case CT_SMS_ATTACHMENT:
            return &smsAttachmentList;
        case CT_NOTE:
            return &noteList;
        case CT_SAFARI:
            return &safariList;
        case CT_CALENDAR:
            return &calendarList;
        case CT_REMINDER:
            return &reminderList;
        case CT_VOICE_MEMO:
            return &voiceMemoList;
        case CT_CAMERA_ROLL:
            return &cameraRollList;
        case CT_PHOTO:
            return &photoList;
        default:
            return nullptr;
    }
}

wxGrid** Device::GridSlot(int type) {
    switch (type) {
        case CT_CALL_HISTORY:
            return &callHistoryGrid;
        case CT_CONTACT:
            return &contactGrid;
        case CT_SMS:
            return &smsGrid;
        case CT_SMS_ATTACHMENT:
            return &smsAttachmentGrid;
        case CT_NOTE:
            return &noteGrid;
        case CT_SAFARI:
            return &safariGrid;
        case CT_CALENDAR:
            return &calendarGrid;
        case CT_REMINDER:
            return &reminderGrid;
        case CT_VOICE_MEMO:
            return &voiceMemoGrid;
        case CT_CAMERA_ROLL:
            return &cameraRollGrid;
        case CT_PHOTO:
            return &photoGrid;
        default:
            return nullptr;
    }
}
