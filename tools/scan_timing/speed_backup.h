/*
 * The large backup the scan timing runs on: one Manifest.db backup holding 100,000
 * messages in 2,000 conversations, 10,000 contacts, 50,000 calls and 2,000 camera-roll
 * pictures (eight drawn 1600 x 1200 photographs, each stored 250 times under its own
 * name), written with the test fixture builders under <home>/Library/Application
 * Support/MobileSync/Backup/. About 400 MB; written once and reused by later runs. A
 * second backup, for its own home, holds a camera roll of 10,000 12-megapixel pictures; a
 * third, also for its own home, one conversation of 10,000 messages with 1,000 pictures.
 */
#ifndef SPEED_BACKUP_H
#define SPEED_BACKUP_H

#include <string>

class SpeedBackup {
  public:
    static constexpr int kMessages = 100000;
    static constexpr int kConversations = 2000;
    static constexpr int kContacts = 10000;
    static constexpr int kCalls = 50000;
    static constexpr int kPictures = 2000;

    static constexpr int kCameraRollPictures = 10000;
    static constexpr int kConversationMessages = 10000;
    static constexpr int kConversationPictureEvery = 10;  // every tenth message, 1,000 in all
    static constexpr int kConversationReactionEvery = 20;

    // Writes the backup under home unless a finished one is already there (its marker
    // file exists). False, with a message on stderr, when it could not be written.
    static bool Ensure(const std::string& home);
    // The same for a backup of a camera roll only: 10,000 camera pictures of 4032 x 3024
    // (eight drawn JPEGs with EXIF thumbnails, upright and turned, each stored under 1,250
    // names as hard links, so the backup takes 20 MB of disk instead of 25 GB).
    static bool EnsureCameraRoll(const std::string& home);
    // The same for a backup of one conversation: 10,000 messages, every tenth with a
    // picture joined to it (the camera roll's pictures, hard links again) and every
    // twentieth with a tapback.
    static bool EnsureConversation(const std::string& home);
};

#endif
