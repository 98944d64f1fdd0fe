/*
 * Host and file queries on top of lstat(2) and open(2). Nothing is cached, so results
 * always reflect the file system at the moment of the call.
 */
#include "base/vq_tool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace {

bool IsRegularFile(const char* path, struct stat* info) {
    return path != nullptr && lstat(path, info) == 0 && S_ISREG(info->st_mode);
}

}  // namespace

int VQIsLittleEndian(void) {
    const uint16_t probe = 1;
    unsigned char first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 1 ? 1 : 0;
}

uint64_t VQGetFileSize(const char* path) {
    struct stat info;
    return IsRegularFile(path, &info) ? static_cast<uint64_t>(info.st_size) : 0;
}

int VQIsFileExists(const char* path) {
    struct stat info;
    return IsRegularFile(path, &info) ? 1 : 0;
}

FILE* VQOpenRegularFile(const char* path) {
    if (path == nullptr) return nullptr;
    // O_NONBLOCK makes opening a FIFO return at once; on a regular file it changes nothing.
    int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info;
    FILE* file = nullptr;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) file = fdopen(fd, "rb");
    if (file == nullptr) close(fd);
    return file;
}
