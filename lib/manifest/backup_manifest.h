/*
 * What the extractors ask of a backup's manifest, whichever reader answers: the readable
 * paths of a known device database, the backup file of a record, and the lookups that
 * turn device paths found in a database (pictures, attachments, voice memos) into backup
 * files. Each reader decides how its manifest lays the files out, so no extractor needs
 * to know which reader it talks to; every readable path an extractor gets comes from here.
 *
 * Reading a manifest tests no file: a record counts only when its backup file is present,
 * and that is tested the first time a lookup reaches the record, then remembered. A large
 * backup thus costs one existence test per file a list actually needs, not one per row.
 * The lookups may run on several threads at once; what they build on demand is built once.
 * The two lookup structures over all paths (exact and substring) are built on a thread of
 * their own once a caller is reading several lists, while the first lists are still being
 * read from their databases; a lookup that needs one before it is done waits for it, and
 * a caller that wants one list of no files never pays for them. That thread works on a
 * snapshot of the paths kept in this class's own storage, and the class joins it before
 * that storage goes, so a reader's destructor has nothing to remember.
 */
#ifndef QUARN_BACKUP_MANIFEST_H
#define QUARN_BACKUP_MANIFEST_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/vq_base.h"
#include "manifest/backup_file.h"
#include "manifest/database_path.h"
#include "manifest/path_rule.h"

class ProtectedFiles;
class TextStore;
class UnlockedBackup;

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

// What became of one device database of a backup when its kinds were read.
enum class DatabaseState : int {
    Read = 0,          // present and sound (its list may still be empty)
    Absent = 1,        // the backup holds no such file
    Damaged = 2,       // present, but not a sound database (cut, overwritten, foreign)
    NotDecrypted = 3,  // a protected backup's file that could not be made readable
};

class BackupManifest : public VqBase {
  public:
    // One device file an extractor looks for. queryPath is the extractor's text (a picture's
    // folder and name, an attachment's or memo's device path); a lookup may rewrite it to
    // the relative path it matched. keep tells whether the item stays listed.
    struct Lookup {
        std::string queryPath;
        std::string path;   // readable backup file, "" when none was found
        uint64_t size = 0;  // bytes of that file
        bool keep = false;
    };

    // When the backup files are tested: as a lookup first needs each (the default), or all
    // while reading, dropping the absent ones at once. The second is the plain way of
    // doing it, kept to show that both give the same lists.
    enum class FileChecks { WhenNeeded, WhileReading };

    ~BackupManifest() override;
    BackupManifest(const BackupManifest&) = delete;
    BackupManifest& operator=(const BackupManifest&) = delete;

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

    // Set before Read.
    void SetFileChecks(FileChecks checks);

    // Whether id can name a file inside the backup folder: not empty, no "/", no NUL and no
    // leading "." (so neither ".." nor a hidden name). Real identifiers are 40 hexadecimal
    // digits; a manifest from elsewhere may hold anything.
    static bool IsFileIdentifier(std::string_view id);

    // Identifiers of the present backup files whose relative path is the database's, in
    // manifest order.
    const std::vector<std::string>& FileIDs(DatabaseKey key) const;

    // Readable paths of those files, in the same order; a file that cannot be read (a
    // protected backup's file without a usable key) is left out. Each comes with the
    // readable path of its log: the present record of the same domain whose relative path
    // is the database's followed by "-wal" (its "-shm" is not needed), or "" when there is
    // none or it cannot be read.
    std::vector<DatabasePath> DatabasePaths(DatabaseKey key) const;

    // The state of the database's files: Absent when there is none; otherwise the worst
    // of its files (NotDecrypted before Damaged), Read when all are sound. Checked once
    // per read manifest, then remembered; safe on several threads.
    DatabaseState StateOf(DatabaseKey key) const;

    // Readable path of the backup file with the given identifier; "" when a protected
    // backup's file cannot be made readable.
    virtual std::string BackupFilePath(std::string_view fileID) const = 0;

    // The path that a protected backup's list names for a record whose stored file (at
    // stored, storedLength bytes long) is present, with its plaintext size: the file is not
    // decrypted for that, the list names the backup file itself (see ProtectedFiles). ""
    // when it cannot be made readable.
    virtual std::string ListedFilePath(size_t record, const std::string& stored,
                                       uint64_t storedLength, uint64_t& size) const = 0;

    // Every record as read, in reading order, present or not.
    virtual size_t RecordCount() const = 0;
    // Whether the record's backup file is present; tested once, then remembered.
    bool IsPresent(size_t record) const;

    // Starts building the lookup structures over all paths on a thread of their own, for
    // lists about to look files up; called only with a core to spare (else the first
    // lookup that needs one builds it). Once per read manifest. The thread answers to
    // stop (ThreadStop), which must outlive this object: stopped, it leaves what it has
    // not built to the lookups.
    void PrepareLookups(const std::atomic<bool>* stop);

    // Looks up the files of one kind by the rule of this manifest's generation
    // (PathRule): sets path and size of each lookup that finds its file and whether its
    // item stays listed.
    void Find(FileLookup what, std::vector<Lookup>& lookups) const;

    // Exact lookup of relativePath (the last present record with that path): true with
    // path and size set when the manifest holds it.
    bool FindExact(std::string_view relativePath, Lookup& lookup) const;

    // The first present record in manifest order whose path contains piece and, when
    // nonEmpty, whose file is not empty: true with path and size set.
    bool FindContaining(std::string_view piece, bool nonEmpty, Lookup& lookup) const;

    // Every record in manifest order, whether its backup file is present or not (rows
    // whose identifier could name nothing inside the backup are left out, as everywhere).
    // Tests no file. False when the manifest could not be read again to its end; the
    // records until then were visited.
    virtual bool VisitFiles(const std::function<void(const BackupFile&)>& visit) const = 0;
    // The record with this identifier, with its key blob when the backup is protected:
    // true when the manifest holds one.
    virtual bool FindFile(std::string_view fileID, BackupFile& file) const = 0;
    // Writes the plaintext of a record from FindFile to the open descriptor out: the
    // backup file as it lies, or, in a protected backup, decrypted and cut to its recorded
    // size. False when the backup file is absent or no regular file, cannot be decrypted
    // or a write fails; out may then hold part of it.
    bool WritePlaintext(const BackupFile& file, int out) const;
    // The manifest file as read: the readable Manifest.db (the plaintext copy when the
    // backup encrypts it) or the backup's Manifest.mbdb. "" before Read.
    virtual std::string ManifestPath() const = 0;
    bool IsProtected() const;

  protected:
    explicit BackupManifest(ManifestType generation);

    // Where a protected backup's files are made readable; passes paths through otherwise.
    ProtectedFiles& Files();
    const ProtectedFiles& Files() const;

    // Where a reader keeps its records' texts: lives as long as the lookup structures
    // that point into it, which go first.
    TextStore& Texts();

    // True when the reader is to test each backup file while reading and keep only the
    // present ones.
    bool ChecksWhileReading() const;

    // Records the record (its number in reading order) under its database's key when
    // relativePath is one that the reader of this generation collects, or is the log
    // ("-wal") of one.
    void AddToKeyList(std::string_view relativePath, size_t record);

    // Called by the reader when it has read its last record.
    void FinishRead();

    // Every record as read: its relative path and identifier.
    virtual std::string_view RelativePathAt(size_t record) const = 0;
    virtual std::string_view FileIDAt(size_t record) const = 0;
    virtual std::string_view DomainAt(size_t record) const = 0;
    // Where the backup keeps the file itself (encrypted in a protected backup): the path
    // whose existence tells whether the record counts.
    virtual std::string StoredFilePath(std::string_view fileID) const = 0;

  private:
    struct State;

    std::vector<std::string_view> RelativePaths() const;
    // Whether the record's backup file is present and readable, with its readable path and
    // size when it is.
    bool Probe(size_t record, std::string& path, uint64_t& size) const;
    // The present log record of the database record among the key's logs; "" when none.
    std::string LogFileID(size_t key, uint32_t record) const;

    const ManifestType generation_;
    std::unique_ptr<State> state_;
};

#endif
