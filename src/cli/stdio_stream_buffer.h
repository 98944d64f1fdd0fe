/*
 * A std::streambuf that writes into a C stream, so the dump writers (which take an
 * std::ostream) can write into a file that TempOutputFile puts in place only when it is
 * complete. Buffers 64 KiB; the FILE* is not owned.
 */
#ifndef KELVANE_STDIO_STREAM_BUFFER_H
#define KELVANE_STDIO_STREAM_BUFFER_H

#include <cstdio>
#include <streambuf>
#include <vector>

class StdioStreamBuffer : public std::streambuf {
  public:
    explicit StdioStreamBuffer(FILE* file);
    ~StdioStreamBuffer() override;

    // False once a write to the file has failed.
    bool ok() const { return ok_; }

  protected:
    int_type overflow(int_type c) override;
    int sync() override;

  private:
    bool Drain();

    FILE* file_;
    std::vector<char> buffer_;
    bool ok_ = true;
};

#endif
