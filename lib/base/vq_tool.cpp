/*
 * Host and file queries on top of lstat(2) and open(2). Nothing is cached, so results
 * always reflect the file system at the moment of the call.
 */
#include "base/vq_tool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
    const int fd = VQOpenRegularDescriptor(path);
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, "rb");
    if (file == nullptr) close(fd);
    return file;
}

int VQOpenRegularDescriptor(const char* path) {
    if (path == nullptr) return -1;
    // O_NONBLOCK makes opening a FIFO return at once; on a regular file it changes nothing.
    const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

int VQWriteAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return 0;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return 1;
}
