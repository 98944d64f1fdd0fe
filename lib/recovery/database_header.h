/*
 * The 100-byte header at the start of a SQLite database file: the magic text, the page
 * size (1 standing for 65536), the bytes reserved at the end of each page, the freelist's
 * first trunk page and count, the page count (trusted only while its version-valid-for
 * number matches the change counter), the largest root page (non-zero when the file keeps
 * pointer-map pages for auto-vacuum) and the text encoding.
 */
#ifndef QUARN_RECOVERY_DATABASE_HEADER_H
#define QUARN_RECOVERY_DATABASE_HEADER_H

#include <cstdint>

#include "recovery/record_codec.h"

class DatabaseHeader {
  public:
    // Reads the header; false when the bytes are not a SQLite database header whose page
    // size and reserved bytes leave a usable page of at least 480 bytes.
    bool Parse(const uint8_t* bytes, uint64_t fileSize);

    uint32_t pageSize() const { return pageSize_; }
    uint32_t usableSize() const { return usableSize_; }
    uint32_t firstTrunk() const { return firstTrunk_; }
    uint32_t freelistCount() const { return freelistCount_; }
    uint32_t pageCount() const { return pageCount_; }  // 0 when the header's count is stale
    bool autoVacuum() const { return largestRoot_ != 0; }
    TextEncoding encoding() const { return encoding_; }

    // Whether page is a pointer-map page: page 2 and every (usable/5 + 1)-th after it,
    // when the file keeps them.
    bool IsPointerMap(uint32_t page) const;

  private:
    uint32_t pageSize_ = 0;
    uint32_t usableSize_ = 0;
    uint32_t firstTrunk_ = 0;
    uint32_t freelistCount_ = 0;
    uint32_t pageCount_ = 0;
    uint32_t largestRoot_ = 0;
    TextEncoding encoding_ = TextEncoding::Utf8;
};

#endif
