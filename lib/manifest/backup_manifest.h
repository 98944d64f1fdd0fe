/*
 * What the extractors ask of a backup's manifest, whichever reader answers: the readable
 * paths of a known device database, the backup file of a record, and the lookups that
 * turn device paths found in a database (pictures, attachments, voice memos) into backup
 * files. Each reader decides how its manifest lays the files out, so no extractor needs
 * to know which reader it talks to; every readable path an extractor gets comes from here.
 */
#ifndef QUARN_BACKUP_MANIFEST_H
#define QUARN_BACKUP_MANIFEST_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "protected_files.h"
#include "vq_base.h"

class PathIndex;
class UnlockedBackup;

// The values of BackupDevice::manifestKind.
enum class ManifestType : int32_t { Mbdb = 0, Db = 1 };

// The device databases the manifests are searched for. Each reader collects the ones its
// backups can hold; a key it does not know stays empty.
enum class DatabaseKey {
    Calendar,
    CallHistory,            // call_history.db of the oldest backups
    CallHistoryStore,       // CallHistory.storedata with the provider and location columns
    CallHistoryStoreOlder,  // CallHistory.storedata of Manifest.mbdb backups, without them
    Contact,
    Note,
    NoteStore,
    Photo,
    Recording,
    SafariHistoryPlist,
    SafariHistoryDb,
    SafariBookmark,
    Sms,
    CloudRecording,       // CloudRecordings.db in Media/Recordings/
    CloudRecordingGroup,  // CloudRecordings.db in the Voice Memos app group's Recordings/
    ReminderStore,        // the Reminders app's stores, Data-*.sqlite
    Count
};

class BackupManifest : public VqBase {
  public:
    // One device file an extractor looks for. queryPath is the extractor's text (a picture's
    // folder and name, an attachment's or memo's device path); a lookup may rewrite it to
    // the relative path it matched. keep tells whether the item stays listed.
    struct Lookup {
        std::string queryPath;
        bool cameraRoll = false;  // pictures only
        std::string path;         // readable backup file, "" when none was found
        uint64_t size = 0;        // bytes of that file
        bool keep = false;
    };

    ~BackupManifest() override;

    // The reader for a manifest type, or null for a value that names none.
    static std::unique_ptr<BackupManifest> Create(ManifestType type);
    static std::unique_ptr<BackupManifest> Create(int32_t manifestKind);

    // Tells a reader, before Read, that its backup is password-protected (isProtected) and
    // how it was unlocked (null while it is locked). Every path it then hands out is a
    // plaintext copy; a file that cannot be made readable counts as absent.
    void SetProtection(bool isProtected, std::shared_ptr<UnlockedBackup> unlocked);

    // Reads the manifest of folder (ends in "/"). 1 when it was read completely, else 0; the
    // records read before a failure are kept.
    virtual int Read(const char* folder) = 0;

    // Identifiers of the backup files whose relative path is the database's, in manifest
    // order.
    const std::vector<std::string>& FileIDs(DatabaseKey key) const;

    // Readable paths of those files, in the same order; a file that cannot be read (a
    // protected backup's file without a usable key) is left out.
    std::vector<std::string> DatabasePaths(DatabaseKey key) const;

    // Readable path of the backup file with the given identifier; "" when a protected
    // backup's file cannot be made readable.
    virtual std::string BackupFilePath(const std::string& fileID) const = 0;

    // Pictures: sets path and size of each and whether it stays listed.
    virtual void FindPictures(std::vector<Lookup>& pictures) const = 0;
    // Message attachments (queryPath relative to the home folder).
    virtual void FindAttachments(std::vector<Lookup>& attachments) const = 0;
    // Voice memos (queryPath the memo's full device path).
    virtual void FindVoiceMemos(std::vector<Lookup>& memos) const = 0;

    // Exact lookup of relativePath: true with path and size set when the manifest holds it.
    bool FindExact(std::string_view relativePath, Lookup& lookup) const;

  protected:
    // Where a protected backup's files are made readable; passes paths through otherwise.
    ProtectedFiles files_;

    // Records the file under its database's key when relativePath is one that the reader
    // of that type collects.
    void AddToKeyList(ManifestType reader, std::string_view relativePath,
                      const std::string& fileID);

    // The identifier of the record kept for relativePath, or null when there is none.
    virtual const std::string* FindFileID(std::string_view relativePath) const = 0;
    // The relative paths and identifiers of every record, in manifest order.
    virtual std::vector<std::string_view> RelativePaths() const = 0;
    virtual const std::string& FileIDAt(size_t record) const = 0;

    // The first record in manifest order whose path contains needle and, when nonEmpty,
    // whose file is not empty: true with path and size set.
    bool FindContaining(const PathIndex& index, std::string_view needle, bool nonEmpty,
                        Lookup& lookup) const;
    PathIndex IndexPaths() const;

  private:
    std::vector<std::string> keyLists_[static_cast<size_t>(DatabaseKey::Count)];
};

#endif
