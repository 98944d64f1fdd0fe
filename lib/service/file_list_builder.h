/*
 * The list of every file of a backup as a plist array, built fast enough for backups of
 * several hundred thousand files. The manifest's records are copied as they are read
 * (their texts packed in one block), then their dictionaries are made on the caller's
 * thread and on the spare cores together, each thread a contiguous range, and appended in
 * manifest order. Making the dictionaries (libplist: fifteen nodes a record) costs several
 * times the reading of the manifest, so it is the part that is shared out. Every thread is
 * joined before Finish returns.
 */
#ifndef QUARN_FILE_LIST_BUILDER_H
#define QUARN_FILE_LIST_BUILDER_H

#include <plist/plist.h>

#include <cstdint>
#include <string>
#include <vector>

#include "manifest/backup_file.h"

class FileListBuilder {
  public:
    // isProtected: the dictionaries carry the protection class.
    explicit FileListBuilder(bool isProtected);

    // Copies one record.
    void Add(const BackupFile& file);

    // A new array (the caller frees it) of one dictionary per record added, in order;
    // null when memory ran out.
    plist_t Finish();

  private:
    struct Row {
        size_t textAt;
        uint32_t domainSize, pathSize, idSize;
        BackupFile::Kind kind;
        uint64_t size;
        int64_t modified;
        uint32_t protection;
    };

    plist_t Dictionary(const Row& row) const;
    // Makes the dictionaries of rows [begin, end) into dicts; false when memory ran out.
    bool Build(size_t begin, size_t end, std::vector<plist_t>& dicts) const;

    bool protected_;
    std::vector<Row> rows_;
    std::string texts_;
};

#endif
