/*
 * Gzip inflation for note bodies. The stream is stepped one input and one output byte
 * at a time, so the stop rules (stream end, output full, input used up) are checked after
 * every byte: output that does not fit is cut off without an error.
 */
#include "base/gz_decompress.h"

#include <zlib.h>

#include <cstring>

#include "base/vq_tool.h"

namespace {

const int kGzipOnlyWindowBits = 31;

}  // namespace

// Reading is all the library does with a backup's files, so reading goes through the
// regular-file opener: no link is followed and no FIFO blocks.
FILE* Quarnfopen(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    if (std::strcmp(mode, "r") == 0 || std::strcmp(mode, "rb") == 0) {
        return VQOpenRegularFile(path);
    }
    return std::fopen(path, mode);
}

int GZDecompress(const unsigned char* in, size_t inLen, unsigned char* out, size_t* outLen) {
    if (outLen == nullptr) return -1;
    z_stream stream = {};
    if (inflateInit2(&stream, kGzipOnlyWindowBits) != Z_OK) return -1;
    const size_t capacity = *outLen;
    if (capacity == 0 || inLen == 0 || in == nullptr || out == nullptr) {
        if (inflateEnd(&stream) != Z_OK) return -1;
        *outLen = 0;
        return 0;
    }
    stream.next_in = const_cast<unsigned char*>(in);
    stream.next_out = out;
    size_t used = 0;
    size_t written = 0;
    while (written < capacity && used < inLen) {
        stream.avail_in = 1;
        stream.avail_out = 1;
        int result = inflate(&stream, Z_NO_FLUSH);
        used = static_cast<size_t>(stream.next_in - in);
        written = static_cast<size_t>(stream.next_out - out);
        if (result == Z_STREAM_END) break;
        if (result != Z_OK) {
            inflateEnd(&stream);
            return -1;
        }
    }
    if (inflateEnd(&stream) != Z_OK) return -1;
    *outLen = written;
    return 0;
}
