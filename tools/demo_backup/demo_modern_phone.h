/*
 * The third demo backup: a phone on iOS 17 that keeps every kind in its newest form.
 * Message texts lie only in attributedBody archives, the photo library's table is ZASSET,
 * reminders live in the Reminders app's own store, voice memos in CloudRecordings.db of
 * the Voice Memos app group, notes carry their creation date in ZCREATIONDATE3 and one of
 * them is locked, and the calendar holds a floating all-day event. About 5 MB.
 */
#ifndef DEMO_MODERN_PHONE_H
#define DEMO_MODERN_PHONE_H

#include <string>

class DemoModernPhone {
  public:
    // The backup's folder name under the backup root.
    static const char* FolderName();

    // Writes the backup into folder (created); false when any part cannot be written.
    static bool Write(const std::string& folder);
};

#endif
