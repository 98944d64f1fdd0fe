/*
 * The pages of one database file as they stand now and as they stood before: the main
 * file, the write-ahead log and the rollback journal beside it, each opened read-only
 * (never through SQLite, which could create or replay files) and read a page at a time
 * with pread, so a file of any size costs one page buffer per caller.
 *
 * The current image of a page is its last committed frame in a valid log, else the main
 * file's page. The database's page count is the last commit's, else the header's when
 * valid, else what the main file holds.
 */
#ifndef QUARN_RECOVERY_PAGE_SOURCE_H
#define QUARN_RECOVERY_PAGE_SOURCE_H

#include <cstdint>
#include <string>
#include <vector>

#include "recovery/database_header.h"
#include "recovery/journal_file.h"
#include "recovery/wal_file.h"

class PageSource {
  public:
    PageSource() = default;
    ~PageSource();
    PageSource(const PageSource&) = delete;
    PageSource& operator=(const PageSource&) = delete;

    // Opens path and the log and journal beside it, if any. False when path cannot be
    // read or is not a SQLite database.
    bool Open(const std::string& path);
    // The same with the log at walPath ("" for none), for a log kept under a name of its
    // own; the journal is still looked for beside path.
    bool Open(const std::string& path, const std::string& walPath);

    const DatabaseHeader& header() const { return header_; }
    uint32_t pageSize() const { return header_.pageSize(); }
    uint32_t usableSize() const { return header_.usableSize(); }
    uint32_t pageCount() const { return pageCount_; }
    uint32_t mainFilePages() const { return mainFilePages_; }
    const WalFile& wal() const { return wal_; }
    const JournalFile& journal() const { return journal_; }

    // Reads the current image of page (1-based, at most pageCount) into page (pageSize
    // bytes). False when the page cannot be read.
    bool ReadCurrent(uint32_t page, uint8_t* image) const;

    // The first four bytes of the current image: the next page of an overflow chain or of
    // the freelist's trunks. False when it cannot be read.
    bool ReadCurrentLink(uint32_t page, uint32_t* next) const;

    // Whether the log replaces the main file's image of page.
    bool InLog(uint32_t page) const;

    bool ReadMainPage(uint32_t page, uint8_t* image) const;
    bool ReadLogImage(uint64_t offset, uint8_t* image) const;
    bool ReadJournalImage(uint64_t offset, uint8_t* image) const;

  private:
    static bool ReadAt(int fd, uint8_t* buffer, size_t size, uint64_t offset);

    int db_ = -1;
    int wal_fd_ = -1;
    int journal_fd_ = -1;
    DatabaseHeader header_;
    WalFile wal_;
    JournalFile journal_;
    uint32_t pageCount_ = 0;
    uint32_t mainFilePages_ = 0;
};

#endif
