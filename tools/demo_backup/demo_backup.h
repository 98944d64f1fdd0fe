/*
 * Writes the three demo backups that let someone try the program without a device: a newer
 * one described by Manifest.db, an older one described by Manifest.mbdb and a modern
 * iOS 17 phone whose databases are of the newest generations (DemoModernPhone), each holding
 * every kind the program recovers (contacts, calls, conversations in several languages
 * with picture attachments, notes, browser history and bookmarks, calendar events,
 * reminders and birthdays, voice memos, camera-roll pictures and other photos). The
 * backups are written with the test fixture builders into <home>/Library/Application
 * Support/MobileSync/Backup/; about 35 MB in all.
 */
#ifndef DEMO_BACKUP_H
#define DEMO_BACKUP_H

#include <string>

class DemoBackup {
  public:
    // The backup root under home, without a trailing "/".
    static std::string BackupRoot(const std::string& home);

    // Writes the three backups under home's backup root. Refuses (false, message on stderr)
    // when a backup folder of the demo already exists there, so nothing is overwritten.
    static bool Write(const std::string& home);

  private:
    static bool WriteNewer(const std::string& folder);
    static bool WriteOlder(const std::string& folder);
};

#endif
