/*
 * The rollback journal beside a database ("-journal"): a header sector (magic d9d505f9
 * 20a163d7, record count, checksum nonce, initial database size, sector size, page size)
 * and page records (4-byte page number, the page's image from before the transaction,
 * 4-byte checksum). A journal kept after its transaction (journal_mode=PERSIST) has its
 * header zeroed; its records still hold page images, found at the sector sizes SQLite
 * uses. Every image is an older version of a page, never the current one; the engine
 * only carves them.
 */
#ifndef QUARN_RECOVERY_JOURNAL_FILE_H
#define QUARN_RECOVERY_JOURNAL_FILE_H

#include <cstdint>
#include <vector>

class JournalFile {
  public:
    struct Image {
        uint32_t page;
        uint64_t offset;  // of the page image in the file
    };

    // Finds the page records through fd (not owned) of fileSize bytes, for a database of
    // pageSize-byte pages and at most maxPage pages.
    void Read(int fd, uint64_t fileSize, uint32_t pageSize, uint32_t maxPage);

    const std::vector<Image>& images() const { return images_; }

  private:
    void ReadRecords(int fd, uint64_t fileSize, uint64_t start, uint32_t pageSize,
                     uint32_t maxPage);

    std::vector<Image> images_;
};

#endif
