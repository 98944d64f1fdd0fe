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
        stream_ = fdopen(fd, "w");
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
    bool ok = fflush(stream_) == 0 && ferror(stream_) == 0;
    ok = ok && fsync(fileno(stream_)) == 0;
    ok = (fclose(stream_) == 0) && ok;
    stream_ = nullptr;
    ok = ok && rename(tempPath_.c_str(), finalPath_.c_str()) == 0;
    if (ok) {
        tempPath_.clear();
    }
    Discard();
    return ok;
}

void TempOutputFile::Discard() {
    if (stream_ != nullptr) {
        fclose(stream_);
        stream_ = nullptr;
    }
    if (!tempPath_.empty()) {
        unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}
