/*
 * The folder of one fuzz target's inputs: made once under /tmp, where each input is
 * written as the files the code under test reads. Anything that cannot be made or written
 * aborts, since a target that cannot place its input tests nothing.
 */
#ifndef QUARN_FUZZ_SCRATCH_FOLDER_H
#define QUARN_FUZZ_SCRATCH_FOLDER_H

#include <cstddef>
#include <string>

class ScratchFolder {
  public:
    // Makes /tmp/<prefix>XXXXXX.
    explicit ScratchFolder(const char* prefix);

    // The folder, ending in "/".
    const std::string& path() const { return path_; }

    // Writes size bytes of data as the file name (a path inside the folder), whole.
    void Write(const std::string& name, const void* data, size_t size) const;

  private:
    std::string path_;
};

#endif
