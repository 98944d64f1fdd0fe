#include "export/hashed_copy.h"

#include <fcntl.h>
#include <gcrypt.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <random>

#include "common/file_util.h"

namespace {

constexpr size_t kChunkSize = 64 * 1024;
constexpr int kNumberedVariants = 999;
constexpr size_t kDigestSize = 32;

struct Digest {
    Digest() { gcry_md_open(&handle, GCRY_MD_SHA256, 0); }
    ~Digest() { gcry_md_close(handle); }
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;
    void Add(const char* bytes, size_t count) {
        if (handle != nullptr) gcry_md_write(handle, bytes, count);
    }
    std::string Hex() {
        if (handle == nullptr) return std::string();
        const unsigned char* digest = gcry_md_read(handle, GCRY_MD_SHA256);
        static const char kHex[] = "0123456789abcdef";
        std::string text;
        for (size_t i = 0; digest != nullptr && i < kDigestSize; ++i) {
            text += kHex[digest[i] >> 4];
            text += kHex[digest[i] & 15];
        }
        return text;
    }
    gcry_md_hd_t handle = nullptr;
};

bool WriteAll(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t written = write(fd, bytes, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

// "base(n).ext", the base shortened so that the whole stays a valid name.
std::string Numbered(const std::string& name, int n) {
    const size_t dot = name.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string extension = hasExtension ? name.substr(dot) : "";
    const std::string number = "(" + std::to_string(n) + ")";
    const std::string base = hasExtension ? name.substr(0, dot) : name;
    const size_t room = FileUtil::kMaxNameBytes - number.size() - extension.size();
    return (base.size() <= room ? base : FileUtil::FitName(base, room)) + number + extension;
}

std::string TempName() {
    static thread_local std::mt19937_64 generator(std::random_device{}());
    char text[40];
    std::snprintf(text, sizeof text, ".kelvane-copy-%016llx",
                  static_cast<unsigned long long>(generator()));
    return text;
}

// Whether name in folder is a regular file holding exactly size bytes hashing to sha256.
bool HoldsSame(int folder, const std::string& name, uint64_t size, const std::string& sha256) {
    const int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    bool same = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                static_cast<uint64_t>(info.st_size) == size;
    uint64_t read = 0;
    same = same && HashedCopy::HashOf(fd, &read) == sha256 && read == size;
    close(fd);
    return same;
}

// Gives the temporary file name without replacing anything: renameat2 where the file
// system has it, else a hard link and the removal of the temporary name.
bool PlaceUnder(int folder, const std::string& temp, const std::string& name) {
#ifdef RENAME_NOREPLACE
    if (renameat2(folder, temp.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    if (linkat(folder, temp.c_str(), folder, name.c_str(), 0) != 0) return false;
    unlinkat(folder, temp.c_str(), 0);
    return true;
}

// A new file under a temporary name in folder, open for writing; -1 when the folder refuses.
int OpenTemp(int folder, std::string* temp) {
    *temp = TempName();
    return openat(folder, temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0666);
}

// Gives the written file its modification time (0: the time of writing) and closes it;
// whether everything written so far (ok) and the close succeeded, errno kept on failure.
bool CloseTemp(int out, bool ok, int64_t modified) {
    if (ok && modified > 0) {
        struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(modified), 0}};
        futimens(out, times);
    }
    const int error = errno;
    const bool closed = close(out) == 0;
    if (ok && !closed) return false;
    errno = error;
    return ok;
}

}  // namespace

std::string HashedCopy::HashOf(int fd, uint64_t* size) {
    Digest digest;
    std::unique_ptr<char[]> buffer(new char[kChunkSize]);
    *size = 0;
    for (;;) {
        const ssize_t got = read(fd, buffer.get(), kChunkSize);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::string();
        if (got == 0) break;
        digest.Add(buffer.get(), static_cast<size_t>(got));
        *size += static_cast<uint64_t>(got);
    }
    return digest.Hex();
}

HashedCopy::Result HashedCopy::Copy(const std::string& source, int folder,
                                    const std::vector<std::string>& names, int64_t modified) {
    const int in = open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const Result result = CopyFrom(in, folder, names, modified);
    if (in >= 0) close(in);
    return result;
}

HashedCopy::Result HashedCopy::CopyFrom(int in, int folder, const std::vector<std::string>& names,
                                        int64_t modified) {
    struct stat info;
    if (in < 0 || fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) return kSourceMissing;
    std::string temp;
    const int out = OpenTemp(folder, &temp);
    if (out < 0) return kWriteFailed;
    Digest digest;
    std::unique_ptr<char[]> buffer(new char[kChunkSize]);
    size_ = 0;
    bool ok = true;
    for (;;) {
        const ssize_t got = read(in, buffer.get(), kChunkSize);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        digest.Add(buffer.get(), static_cast<size_t>(got));
        size_ += static_cast<uint64_t>(got);
        if (!WriteAll(out, buffer.get(), static_cast<size_t>(got))) {
            ok = false;
            break;
        }
    }
    ok = CloseTemp(out, ok, modified);
    return Settle(folder, temp, ok, digest.Hex(), names);
}

HashedCopy::Result HashedCopy::CopyBytes(const std::string& bytes, int folder,
                                         const std::vector<std::string>& names, int64_t modified) {
    std::string temp;
    const int out = OpenTemp(folder, &temp);
    if (out < 0) return kWriteFailed;
    Digest digest;
    digest.Add(bytes.data(), bytes.size());
    size_ = bytes.size();
    const bool ok = CloseTemp(out, WriteAll(out, bytes.data(), bytes.size()), modified);
    return Settle(folder, temp, ok, digest.Hex(), names);
}

HashedCopy::Result HashedCopy::Settle(int folder, const std::string& temp, bool written,
                                      std::string sha256, const std::vector<std::string>& names) {
    sha256_ = std::move(sha256);
    if (!written || sha256_.empty()) {
        const int error = errno;
        unlinkat(folder, temp.c_str(), 0);
        errno = error;
        return kWriteFailed;
    }
    std::vector<std::string> candidates;
    for (const std::string& name : names)
        if (!name.empty()) candidates.push_back(name);
    for (int n = 1; !candidates.empty() && n <= kNumberedVariants; ++n)
        candidates.push_back(Numbered(candidates.front(), n));
    for (const std::string& name : candidates) {
        if (HoldsSame(folder, name, size_, sha256_)) {
            unlinkat(folder, temp.c_str(), 0);
            name_ = name;
            return kAlreadyThere;
        }
        if (PlaceUnder(folder, temp, name)) {
            name_ = name;
            return kCopied;
        }
        if (errno != EEXIST) break;
    }
    const int placeError = errno;
    unlinkat(folder, temp.c_str(), 0);
    errno = placeError;
    return placeError == EEXIST || candidates.empty() ? kNoFreeName : kWriteFailed;
}
