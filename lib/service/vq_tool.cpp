/*
 * Host and file queries on top of stat(2). Nothing is cached, so results always reflect
 * the file system at the moment of the call.
 */
#include "vq_tool.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstring>

int VQIsLittleEndian(void) {
    const uint16_t probe = 1;
    unsigned char first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 1 ? 1 : 0;
}

// Only regular files have a meaningful size here; folders and devices read as empty.
uint64_t VQGetFileSize(const char* path) {
    struct stat info;
    if (path == nullptr || stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return static_cast<uint64_t>(info.st_size);
}

int VQIsFileExists(const char* path) {
    struct stat info;
    return path != nullptr && stat(path, &info) == 0 ? 1 : 0;
}
