/*
 * Reader of Manifest.mbdb, the binary manifest of older backups (format 5.0). Each record
 * names a device file by domain and relative path; its backup file lies directly in the
 * backup folder under the SHA-1 of "domain-path". Keeps every record, with the same views
 * as ManifestDb, and answers the extractors through BackupManifest, which tests a
 * record's backup file when a lookup first reaches it. Every length in the file is checked
 * against the bytes that remain, so a cut or damaged file ends the reading quietly.
 * Sized for backups of several hundred thousand files: records sit in a pool of large
 * chunks, their texts in a packed store, and the map holds one pointer per path.
 */
#ifndef QUARN_MBDB_H
#define QUARN_MBDB_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/vq_base.h"
#include "manifest/backup_manifest.h"
#include "manifest/path_map.h"
#include "manifest/record_pool.h"
#include "manifest/text_store.h"

class Mbdb : public BackupManifest {
  public:
    class MBFileRecord : public VqBase {
      public:
        class Property : public VqBase {
          public:
            std::string name;
            std::string value;  // text, or upper-case hex when not all printable
        };

        // The texts live in the reader's storage, as long as the reader.
        std::string_view fileID;  // lower-case hex SHA-1 of domain + "-" + relativePath
        std::string_view domain;
        std::string_view relativePath;
        uint16_t mode = 0;
        uint8_t protectionClass = 0;
        uint8_t propertyCount = 0;
        uint32_t userId = 0;
        uint32_t groupId = 0;
        uint32_t lastModified = 0;  // seconds since 1970-01-01 UTC
        uint32_t lastAccessed = 0;  // seconds since 1970-01-01 UTC
        uint32_t created = 0;       // seconds since 1970-01-01 UTC
        int64_t inode = 0;          // signed upper half, unsigned lower half
        int64_t size = 0;
        std::unique_ptr<Property[]> properties;  // propertyCount entries, or null

        // The three texts live packed in the reader's storage, as long as the reader. Data
        // values are text, or upper-case hex when not all their bytes are printable.
        std::string_view LinkTarget() const { return std::string_view(texts_, linkTargetSize_); }
        std::string_view DataHash() const {
            return std::string_view(texts_ + linkTargetSize_, dataHashSize_);
        }
        std::string_view EncryptionKey() const {
            return std::string_view(texts_ + linkTargetSize_ + dataHashSize_, encryptionKeySize_);
        }

      private:
        friend class Mbdb;
        const char* texts_ = nullptr;
        uint32_t linkTargetSize_ = 0;
        uint32_t dataHashSize_ = 0;
        uint32_t encryptionKeySize_ = 0;
    };

    using PathKeyMap = PathMap<MBFileRecord>;

    Mbdb();
    ~Mbdb() override;
    Mbdb(const Mbdb&) = delete;
    Mbdb& operator=(const Mbdb&) = delete;

    // Appends folder (ending in "/") to the backup folder path and reads
    // <folder>Manifest.mbdb. Returns 1 when the file opened and carried the format 5.0
    // signature (a file cut inside a record keeps the records before the cut), else 0.
    int ReadMBDB(const char* folder);
    int Read(const char* folder) override;

    // A copy of the backup folder path; a record's backup file is this path followed
    // directly by its fileID.
    std::string GetBackupPath() const;
    std::string BackupFilePath(std::string_view fileID) const override;
    std::string ListedFilePath(std::string_view fileID, uint64_t& size) const override;

    // Every picture and every voice memo by substring: the first record whose relative
    // path contains the picture's query path and whose file is not empty, the first whose
    // path contains the memo's file name (only that one is tried). Attachments by their
    // exact relative path; unresolved ones stay listed, so their numbers leave gaps.
    void FindPictures(std::vector<Lookup>& pictures) const override;
    void FindAttachments(std::vector<Lookup>& attachments) const override;
    void FindVoiceMemos(std::vector<Lookup>& memos) const override;

    // The views below are owned by the reader and never change after ReadMBDB. The first
    // call of the list or the map tests every backup file.
    const std::vector<MBFileRecord*>& GetContentList() const;
    const PathKeyMap& GetQueryPathKeyMap() const;

    const std::vector<std::string>& GetCalendarKey() const;
    const std::vector<std::string>& GetCallKey() const;
    const std::vector<std::string>& GetCallStoreKey() const;
    const std::vector<std::string>& GetContactKey() const;
    const std::vector<std::string>& GetNoteKey() const;
    const std::vector<std::string>& GetNoteStoreKey() const;
    const std::vector<std::string>& GetPhotoKey() const;
    const std::vector<std::string>& GetRecordingKey() const;
    const std::vector<std::string>& GetSafariHistoryKey() const;
    const std::vector<std::string>& GetSafariBookmarkKey() const;
    const std::vector<std::string>& GetSmsKey() const;

  private:
    struct Scratch;

    // Read one string (getS) or data value (getD) framed by a 2-byte big-endian length
    // (0 and 0xFFFF mean empty). Return 1 when the value was read completely, 0 when the
    // file ended first.
    static int getS(FILE* file, std::string& text);
    static int getD(FILE* file, std::string& text);

    static bool ReadRecord(FILE* file, Scratch& scratch);
    bool ComputeFileID(Scratch& scratch);
    void Keep(Scratch& scratch);
    size_t RecordCount() const override;
    std::string_view RelativePathAt(size_t record) const override;
    std::string_view FileIDAt(size_t record) const override;
    std::string StoredFilePath(std::string_view fileID) const override;
    const MBFileRecord* RecordOf(std::string_view fileID) const;
    void BuildViews() const;

    std::string backupPath_;
    RecordPool<MBFileRecord> records_;
    TextStore texts_;

    mutable std::once_flag viewsOnce_;
    mutable std::vector<MBFileRecord*> list_;
    mutable PathKeyMap map_;
    mutable std::once_flag byFileIDOnce_;
    mutable std::unordered_map<std::string_view, const MBFileRecord*> byFileID_;
};

#endif
