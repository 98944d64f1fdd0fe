/*
 * The content kinds as the program numbers them: node and icon of the content tree and the
 * id of each kind's load event. The values are those of the library's iDeviceContentType;
 * the kinds that code names on their own have a name here, the count is the kind table's.
 */
#ifndef KELVANE_TREE_CTRL_ICON_KIND_H
#define KELVANE_TREE_CTRL_ICON_KIND_H

#include "bridge/kind_table.h"
#include "service/service.h"

enum TreeCtrlIcon_Kind {
    TreeCtrlIcon_CallHistory = CT_CALL_HISTORY,
    TreeCtrlIcon_Contact = CT_CONTACT,
    TreeCtrlIcon_Sms = CT_SMS,
    TreeCtrlIcon_SmsAttachment = CT_SMS_ATTACHMENT,
    TreeCtrlIcon_Note = CT_NOTE,
    TreeCtrlIcon_Safari = CT_SAFARI,
    TreeCtrlIcon_Calendar = CT_CALENDAR,
    TreeCtrlIcon_Reminder = CT_REMINDER,
    TreeCtrlIcon_VoiceMemo = CT_VOICE_MEMO,
    TreeCtrlIcon_CameraRoll = CT_CAMERA_ROLL,
    TreeCtrlIcon_Photo = CT_PHOTO,
    TreeCtrlIcon_Count = KindTable::kCount
};

#endif
