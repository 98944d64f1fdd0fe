/*
 * The manifest records of a backup (from the library's list of every file), looked up by
 * the device path a content list gives for a picture, an attachment or a memo, or by the
 * identifier a backup file is stored under. The export takes from it what the content
 * lists do not carry: the domain, the full device path, the identifier and the recorded
 * modification time of each file it copies.
 */
#ifndef KELVANE_BACKUP_FILE_INDEX_H
#define KELVANE_BACKUP_FILE_INDEX_H

#include <plist/plist.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class BackupFileIndex {
  public:
    struct File {
        std::string domain;
        std::string path;
        std::string fileId;
        uint64_t size = 0;
        int64_t modified = 0;  // seconds since 1970; 0 when unknown
    };

    BackupFileIndex() = default;
    // list: an array from GetBackupFileList (not owned; null gives an empty index).
    explicit BackupFileIndex(plist_t list);

    // The record of a device path as content lists write it (relative to the home folder,
    // to Media/, or with the home folder in front), else of the stored file whose name is
    // the last component of sourcePath (a plaintext copy's "f-" prefix aside). Null when
    // neither is listed.
    const File* Find(const std::string& devicePath, const std::string& sourcePath) const;

  private:
    std::vector<File> files_;
    std::unordered_map<std::string, size_t> byPath_;
    std::unordered_map<std::string, size_t> byId_;
};

#endif
