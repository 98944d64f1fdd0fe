/*
 * One file copied out of a backup (or made from it) into an export folder, with the SHA-256 of its
 * bytes (libgcrypt) taken on the way. The copy is written under a temporary name in the folder and
 * then given the first of its candidate names that is free; a candidate already holding the very
 * same bytes (same size, same hash) counts as this copy, so an export run again into the same
 * folder copies only what is not there yet. Nothing is ever replaced, no link is followed for the
 * last component, and a failed copy leaves nothing behind. Files of any size stream through a 64
 * KiB buffer.
 */
#ifndef KELVANE_HASHED_COPY_H
#define KELVANE_HASHED_COPY_H

#include <cstdint>
#include <string>
#include <vector>

class HashedCopy {
  public:
    enum Result {
        kCopied,         // written under one of the names
        kAlreadyThere,   // a name held the same bytes: nothing was written
        kSourceMissing,  // the source is absent or no regular file
        kNoFreeName,     // every candidate (and its numbered variants) holds other bytes
        kWriteFailed,    // the folder refused the file or a write failed (errno kept)
    };

    // Copies source into the open folder under the first usable of names, then their
    // numbered variants ("name(1).ext" ... "(999)") of the first. modified: the copy's
    // modification time (seconds since 1970); 0 leaves the time of copying.
    Result Copy(const std::string& source, int folder, const std::vector<std::string>& names,
                int64_t modified);
    // The same from an open file (not closed), read from where it stands: a protected
    // backup's plaintext, which has no path of its own to open.
    Result CopyFrom(int source, int folder, const std::vector<std::string>& names,
                    int64_t modified);
    // The same for bytes made by the export (a picture's JPEG copy).
    Result CopyBytes(const std::string& bytes, int folder, const std::vector<std::string>& names,
                     int64_t modified);

    // Of the last Copy that did not fail: the name the bytes lie under, their size and
    // their SHA-256 in lower-case hex.
    const std::string& name() const { return name_; }
    uint64_t size() const { return size_; }
    const std::string& sha256() const { return sha256_; }

    // The SHA-256 of an open file's bytes in lower-case hex; "" when a read fails.
    static std::string HashOf(int fd, uint64_t* size);

  private:
    // Gives the temporary file written (false: a write failed, errno kept) the first
    // usable of names, or removes it.
    Result Settle(int folder, const std::string& temp, bool written, std::string sha256,
                  const std::vector<std::string>& names);

    std::string name_;
    uint64_t size_ = 0;
    std::string sha256_;
};

#endif
