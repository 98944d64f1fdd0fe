/*
 * A new file that never replaces anything: written under a temporary name in the folder of
 * its destination, opened there without following a link, and given its final name only
 * when every byte is written, by a rename that fails when the name is taken. A failed or
 * abandoned write leaves nothing behind. The folder is opened once and every name is
 * resolved relative to it, so swapping a folder of the path for a link midway changes
 * nothing.
 */
#ifndef QUARN_EXCLUSIVE_OUTPUT_H
#define QUARN_EXCLUSIVE_OUTPUT_H

#include <cstdint>
#include <string>

class ExclusiveOutput {
  public:
    enum class Result { Opened, Taken, Failed };

    ExclusiveOutput() = default;
    // Removes the temporary file unless Commit succeeded.
    ~ExclusiveOutput();
    ExclusiveOutput(const ExclusiveOutput&) = delete;
    ExclusiveOutput& operator=(const ExclusiveOutput&) = delete;

    // destination: the path of the file to create; its folder must exist. Taken when the
    // name exists already (as anything, a link included), Failed when the folder cannot
    // be opened or written or the name is empty, "." or "..".
    Result Open(const std::string& destination);

    // The temporary file, open for writing; -1 before Open.
    int fd() const { return fd_; }

    // Closes the file, sets its modification time (seconds since 1970; 0 leaves the time
    // of writing) and gives it its name. False, with nothing left, when a write was lost,
    // or the name was taken meanwhile (taken() then tells so).
    bool Commit(int64_t modified);
    bool taken() const { return taken_; }

  private:
    void Discard();

    int folder_ = -1;
    int fd_ = -1;
    std::string name_;
    std::string tempName_;
    bool taken_ = false;
};

#endif
