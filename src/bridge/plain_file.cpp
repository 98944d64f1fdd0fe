#include "bridge/plain_file.h"

#include <unistd.h>

#include "service/service.h"

namespace {

const int kReadWhereItLies = -2;

}  // namespace

PlainFile::PlainFile(const std::string& listedPath) {
    if (listedPath.empty()) return;
    fd_ = OpenPlainFile(listedPath.c_str());
    if (fd_ == kReadWhereItLies) {
        fd_ = -1;
        path_ = listedPath;
    } else if (fd_ >= 0) {
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
}

PlainFile::~PlainFile() {
    if (fd_ >= 0) close(fd_);
}
