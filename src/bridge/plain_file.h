/*
 * A listed file's bytes where a reader can open them by path, for as long as the object
 * lives: the file itself for an unprotected backup; for a protected one its plaintext,
 * which the library decrypts into a file without a name, read through /proc/self/fd.
 */
#ifndef KELVANE_PLAIN_FILE_H
#define KELVANE_PLAIN_FILE_H

#include <string>

class PlainFile {
  public:
    explicit PlainFile(const std::string& listedPath);
    ~PlainFile();
    PlainFile(const PlainFile&) = delete;
    PlainFile& operator=(const PlainFile&) = delete;

    // False when the file cannot be read (a protected file that could not be decrypted).
    bool ok() const { return !path_.empty(); }
    // The path to read: listedPath itself, or the plaintext's.
    const std::string& path() const { return path_; }
    // The plaintext's descriptor, at its start; -1 for a file read where it lies.
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
    std::string path_;
};

#endif
