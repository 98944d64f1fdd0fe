/*
 * A file that the user keeps, written under a temporary name in its own folder and moved
 * over its final name only when every byte is on disk. A crash, a full disk or a failed
 * write therefore never leaves half a report where the user's earlier one was; the
 * temporary file is removed unless the write was committed.
 */
#ifndef KELVANE_TEMP_OUTPUT_FILE_H
#define KELVANE_TEMP_OUTPUT_FILE_H

#include <cstdio>
#include <string>

#include "base/quarn_handles.h"

class TempOutputFile {
  public:
    // finalPath: UTF-8 path of the file to produce; nothing is touched until Open().
    explicit TempOutputFile(std::string finalPath);
    // Removes the temporary file if Commit() did not succeed.
    ~TempOutputFile();
    TempOutputFile(const TempOutputFile&) = delete;
    TempOutputFile& operator=(const TempOutputFile&) = delete;

    // Creates a new temporary file beside the final path. False when none can be made.
    bool Open();

    // The stream to write into; owned by this object, null before Open().
    FILE* Stream() const { return stream_.get(); }

    // Flushes, syncs and closes the stream, then renames the temporary file over the final
    // path (an existing file of that name is replaced). False, and the final path
    // untouched, when any write, the sync or the rename failed.
    bool Commit();

  private:
    void Discard();

    std::string finalPath_;
    std::string tempPath_;
    FilePtr stream_;
};

#endif
