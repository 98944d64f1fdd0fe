/*
 * Temporary names are hidden files beside the final one (".<name>.<pid>-<n>.part"), made
 * with O_EXCL so that two exports into the same folder never share one; the same folder
 * keeps the final rename atomic.
 */
#include "export/temp_output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

namespace {

std::atomic<unsigned> gTempCounter{0};

std::string TempNameFor(const std::string& finalPath, unsigned serial) {
    const size_t slash = finalPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : finalPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
    return folder + "." + name + "." + std::to_string(static_cast<long>(getpid())) + "-" +
           std::to_string(serial) + ".part";
}

}  // namespace

TempOutputFile::TempOutputFile(std::string finalPath) : finalPath_(std::move(finalPath)) {}

TempOutputFile::~TempOutputFile() {
    Discard();
}

bool TempOutputFile::Open() {
    if (stream_ != nullptr || finalPath_.empty()) {
        return false;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = TempNameFor(finalPath_, gTempCounter++);
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return false;
        }
        stream_.reset(fdopen(fd, "w"));
        if (stream_ == nullptr) {
            close(fd);
            unlink(candidate.c_str());
            return false;
        }
        tempPath_ = std::move(candidate);
        return true;
    }
    return false;
}

bool TempOutputFile::Commit() {
    if (stream_ == nullptr) {
        return false;
    }
    bool ok = fflush(stream_.get()) == 0 && ferror(stream_.get()) == 0;
    ok = ok && fsync(fileno(stream_.get())) == 0;
    // Closed by hand here, because a failed close means the data may not be on disk.
    ok = (fclose(stream_.release()) == 0) && ok;
    ok = ok && rename(tempPath_.c_str(), finalPath_.c_str()) == 0;
    if (ok) {
        tempPath_.clear();
    }
    Discard();
    return ok;
}

void TempOutputFile::Discard() {
    stream_.reset();
    if (!tempPath_.empty()) {
        unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}
