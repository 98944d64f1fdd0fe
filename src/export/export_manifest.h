/*
 * What one export put into its folder, written beside the files as manifest.csv,
 * manifest.json and manifest.sha256: for each file copy its name inside the export, its
 * kind, where the device kept it (domain and path), its identifier in the backup, its
 * size, modification time and SHA-256; for each report its name, kind and the number of
 * records it holds. manifest.sha256 is in the form "sha256sum -c" checks. A copy that an
 * earlier run left there with the same bytes is listed like a new one. Each file is
 * written through a temporary name and replaces the manifest of an earlier export.
 */
#ifndef KELVANE_EXPORT_MANIFEST_H
#define KELVANE_EXPORT_MANIFEST_H

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "export/backup_file_index.h"

class HashedCopy;

class ExportManifest {
  public:
    struct Copy {
        std::string name;  // relative to the export folder, "/" between folders
        std::string kind;  // the kind's command-line name
        std::string domain;
        std::string devicePath;
        std::string fileId;
        uint64_t size = 0;
        std::string modified;  // ISO 8601 with offset; "" when unknown
        std::string sha256;
    };
    struct Report {
        std::string name;
        std::string kind;
        size_t records = 0;
    };

    // May be called from the export's thread while another reads nothing: each takes a lock.
    void AddCopy(Copy copy);
    void AddReport(Report report);
    // The copy just made (or found there) under name, of the kind's command-line name; its
    // domain and identifier from listed when the backup's records hold it (null: none),
    // its device path from listed or else devicePath.
    void AddCopy(const std::string& name, const char* kind, const BackupFileIndex::File* listed,
                 const std::string& devicePath, int64_t modified, const HashedCopy& copy);

    // Writes the three files into folder (UTF-8, no trailing "/"). False when one could not
    // be written.
    bool Write(const std::string& folder) const;

    size_t CopyCount() const;

    // "2024-11-10T16:20:00+01:00", local time with its offset.
    static std::string IsoTime(int64_t seconds);
    // A list's display date, "YYYY-MM-DD hh:mm:ss" in local time, as seconds since 1970;
    // 0 when text is no such date.
    static int64_t LocalSeconds(const std::string& text);

  private:
    std::string Csv() const;
    std::string Json() const;
    std::string Sums() const;

    mutable std::mutex mutex_;
    std::vector<Copy> copies_;
    std::vector<Report> reports_;
};

#endif
