#include "base/exclusive_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <random>

namespace {

constexpr int kNameTries = 100;

std::string RandomSuffix() {
    static thread_local std::mt19937_64 generator(std::random_device{}());
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
    return text;
}

// renameat2 with RENAME_NOREPLACE where the file system has it, else a hard link (which
// never replaces either) and the removal of the temporary name.
int RenameNoReplace(int folder, const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
    if (linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0) return -1;
    unlinkat(folder, from.c_str(), 0);
    return 0;
}

}  // namespace

ExclusiveOutput::~ExclusiveOutput() {
    Discard();
    if (folder_ >= 0) close(folder_);
}

void ExclusiveOutput::Discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!tempName_.empty() && folder_ >= 0) unlinkat(folder_, tempName_.c_str(), 0);
    tempName_.clear();
}

ExclusiveOutput::Result ExclusiveOutput::Open(const std::string& destination) {
    const size_t slash = destination.rfind('/');
    name_ = slash == std::string::npos ? destination : destination.substr(slash + 1);
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : destination.substr(0, slash);
    if (name_.empty() || name_ == "." || name_ == "..") return Result::Failed;
    folder_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) return Result::Failed;
    struct stat info;
    if (fstatat(folder_, name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return Result::Taken;
    // The temporary name stays within the 255 bytes a name may have.
    const std::string stem = "." + name_.substr(0, 200) + ".part-";
    for (int i = 0; i < kNameTries && fd_ < 0; ++i) {
        tempName_ = stem + RandomSuffix();
        fd_ = openat(folder_, tempName_.c_str(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        tempName_.clear();
        return Result::Failed;
    }
    return Result::Opened;
}

bool ExclusiveOutput::Commit(int64_t modified) {
    if (fd_ < 0) return false;
    if (modified > 0) {
        struct timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec = static_cast<time_t>(modified);
        times[1].tv_nsec = 0;
        futimens(fd_, times);
    }
    const int closed = close(fd_);
    fd_ = -1;
    if (closed != 0) {
        Discard();
        return false;
    }
    if (RenameNoReplace(folder_, tempName_, name_) != 0) {
        taken_ = errno == EEXIST;
        Discard();
        return false;
    }
    tempName_.clear();
    return true;
}
