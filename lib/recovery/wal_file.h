/*
 * The write-ahead log beside a database ("-wal"): a 32-byte header (magic 0x377f0682 or
 * 0x377f0683, which says the byte order of the checksums; version; page size; checkpoint
 * sequence; two salts; a checksum of the first 24 bytes) and frames of a 24-byte header
 * (page number; the database size in pages on a commit frame, else 0; the header's salts;
 * a cumulative checksum over the frame header's first 8 bytes and the page) and one page.
 *
 * A frame is valid history while its salts match the header and the running checksum
 * matches; the first frame that fails ends the valid history, because everything after it
 * belongs to an earlier generation of the log (written before the log restarted at its
 * beginning) or was never completely written. The current state of the database is the
 * main file overlaid with the last valid frame of each page at or before the last valid
 * commit frame. Frames after it (uncommitted, or after the first failing one) never
 * define the current state; they are kept as older page images to carve, like the valid
 * ones, and the carver accepts only what parses strictly as b-tree content.
 *
 * Memory: one small entry per frame.
 */
#ifndef QUARN_RECOVERY_WAL_FILE_H
#define QUARN_RECOVERY_WAL_FILE_H

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class WalFile {
  public:
    struct Frame {
        uint32_t page;
        uint64_t offset;  // of the page image in the file
    };

    // Reads the log's headers through fd (not owned) of fileSize bytes, for a database of
    // pageSize-byte pages. A log of another page size or with a bad header has no frames.
    void Read(int fd, uint64_t fileSize, uint32_t pageSize);

    // Every frame whose whole page image lies in the file, in file order.
    const std::vector<Frame>& frames() const { return frames_; }

    // The current image of each page the committed log holds: page -> offset.
    const std::unordered_map<uint32_t, uint64_t>& committed() const { return committed_; }

    // The database size in pages after the last valid commit; 0 without one.
    uint32_t committedPageCount() const { return committedPageCount_; }

    // Frames that belong to the valid history (before the first failing frame).
    size_t validFrames() const { return validFrames_; }

  private:
    std::vector<Frame> frames_;
    std::unordered_map<uint32_t, uint64_t> committed_;
    uint32_t committedPageCount_ = 0;
    size_t validFrames_ = 0;
};

#endif
