/*
 * One record of a backup's manifest as the list of every file shows it: where the device
 * kept it (domain and relative path), the identifier the backup stores it under, whether
 * it is a file, a folder or a link, and the size, time and protection class the manifest
 * records. The texts are views into the reader's storage or into the row being read, valid
 * for the call that hands the record out.
 */
#ifndef QUARN_BACKUP_FILE_H
#define QUARN_BACKUP_FILE_H

#include <cstdint>
#include <string>
#include <string_view>

struct BackupFile {
    enum class Kind { File, Folder, Link };

    std::string_view fileID;
    std::string_view domain;
    std::string_view relativePath;
    Kind kind = Kind::File;
    uint64_t size = 0;     // the plaintext's bytes as recorded
    int64_t modified = 0;  // seconds since 1970-01-01 UTC; 0 when the manifest has none
    uint32_t protection = 0;
    // Only from BackupManifest::FindFile of a protected backup: the protection class
    // (4 bytes, little-endian) followed by the wrapped file key; empty when it has none.
    std::string keyBlob;
};

#endif
