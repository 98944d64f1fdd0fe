/*
 * Reader of Manifest.mbdb, the binary manifest of older backups (format 5.0). Each record
 * names a device file by domain and relative path; its backup file lies directly in the
 * backup folder under the SHA-1 of "domain-path". Keeps every record, as ManifestDb
 * does, and answers the extractors through BackupManifest, which tests a
 * record's backup file when a lookup first reaches it. Every length in the file is checked
 * against the bytes that remain, so a cut or damaged file ends the reading quietly.
 * Sized for backups of several hundred thousand files: records sit in a pool of large
 * chunks, their texts in a packed store.
 */
#ifndef QUARN_MBDB_H
#define QUARN_MBDB_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "base/vq_base.h"
#include "manifest/backup_manifest.h"
#include "manifest/record_index.h"
#include "manifest/record_pool.h"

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
    std::string ListedFilePath(size_t record, const std::string& stored, uint64_t storedLength,
                               uint64_t& size) const override;

    // Every record as read, in reading order (the texts of a record stay valid as long
    // as the reader); whether its backup file is present is BackupManifest::IsPresent.
    size_t RecordCount() const override;
    const MBFileRecord& Record(size_t record) const { return *records_.At(record); }

    bool VisitFiles(const std::function<void(const BackupFile&)>& visit) const override;
    bool FindFile(std::string_view fileID, BackupFile& file) const override;
    std::string ManifestPath() const override;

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
    static void Describe(const MBFileRecord& record, BackupFile& file);
    std::string_view RelativePathAt(size_t record) const override;
    std::string_view FileIDAt(size_t record) const override;
    std::string_view DomainAt(size_t record) const override;
    std::string StoredFilePath(std::string_view fileID) const override;

    std::string backupPath_;
    RecordPool<MBFileRecord> records_;

    RecordIndex<MBFileRecord> byFileID_;
};

#endif
