/*
 * The content kinds as the program numbers them: node and icon of the content tree and the
 * id of each kind's load event. The values are those of the library's iDeviceContentType.
 */
#ifndef KELVANE_TREE_CTRL_ICON_KIND_H
#define KELVANE_TREE_CTRL_ICON_KIND_H

enum TreeCtrlIcon_Kind {
    TreeCtrlIcon_CallHistory = 0,
    TreeCtrlIcon_Contact = 1,
    TreeCtrlIcon_Sms = 2,
    TreeCtrlIcon_SmsAttachment = 3,
    TreeCtrlIcon_Note = 4,
    TreeCtrlIcon_Safari = 5,
    TreeCtrlIcon_Calendar = 6,
    TreeCtrlIcon_Reminder = 7,
    TreeCtrlIcon_VoiceMemo = 8,
    TreeCtrlIcon_CameraRoll = 9,
    TreeCtrlIcon_Photo = 10,
    TreeCtrlIcon_Count = 11
};

#endif
