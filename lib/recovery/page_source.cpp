#include "recovery/page_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

// Opens a regular file for reading only; -1 when it is absent or anything else.
int OpenRegular(const std::string& path, uint64_t* size) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    *size = uint64_t(info.st_size);
    return fd;
}

}  // namespace

PageSource::~PageSource() {
    for (int fd : {db_, wal_fd_, journal_fd_}) {
        if (fd >= 0) close(fd);
    }
}

bool PageSource::ReadAt(int fd, uint8_t* buffer, size_t size, uint64_t offset) {
    size_t done = 0;
    while (done < size) {
        const ssize_t got = pread(fd, buffer + done, size - done, off_t(offset + done));
        if (got <= 0) return false;
        done += size_t(got);
    }
    return true;
}

bool PageSource::Open(const std::string& path) {
    return Open(path, path + "-wal");
}

bool PageSource::Open(const std::string& path, const std::string& walPath) {
    uint64_t size = 0;
    db_ = OpenRegular(path, &size);
    uint8_t first[100];
    if (db_ < 0 || size < 100 || !ReadAt(db_, first, sizeof first, 0)) return false;
    if (!header_.Parse(first, size)) return false;
    mainFilePages_ = uint32_t(std::min<uint64_t>(size / header_.pageSize(), 0xFFFFFFFEu));
    if (mainFilePages_ == 0) return false;

    uint64_t walSize = 0;
    if (!walPath.empty()) wal_fd_ = OpenRegular(walPath, &walSize);
    if (wal_fd_ >= 0) wal_.Read(wal_fd_, walSize, header_.pageSize());
    // The freelist and the counts of the current state are in the log's image of page 1.
    const auto firstInLog = wal_.committed().find(1);
    if (firstInLog != wal_.committed().end()) {
        DatabaseHeader logged;
        if (ReadAt(wal_fd_, first, sizeof first, firstInLog->second) && logged.Parse(first, size) &&
            logged.pageSize() == header_.pageSize()) {
            header_ = logged;
        }
    }
    if (wal_.committedPageCount() != 0) {
        pageCount_ = wal_.committedPageCount();
    } else if (header_.pageCount() != 0) {
        pageCount_ = header_.pageCount();
    } else {
        pageCount_ = mainFilePages_;
    }
    // A count past what the file and the log can hold would walk pages nobody wrote.
    uint32_t highest = mainFilePages_;
    for (const auto& entry : wal_.committed()) highest = std::max(highest, entry.first);
    pageCount_ = std::min(pageCount_, highest);

    uint64_t journalSize = 0;
    journal_fd_ = OpenRegular(path + "-journal", &journalSize);
    if (journal_fd_ >= 0) {
        journal_.Read(journal_fd_, journalSize, header_.pageSize(),
                      std::max(pageCount_, mainFilePages_));
    }
    return true;
}

bool PageSource::InLog(uint32_t page) const {
    return wal_.committed().count(page) != 0;
}

bool PageSource::ReadCurrent(uint32_t page, uint8_t* image) const {
    if (page == 0 || page > pageCount_) return false;
    if (!wal_.committed().empty()) {
        const auto found = wal_.committed().find(page);
        if (found != wal_.committed().end()) return ReadLogImage(found->second, image);
    }
    return ReadMainPage(page, image);
}

bool PageSource::ReadCurrentLink(uint32_t page, uint32_t* next) const {
    if (page == 0 || page > pageCount_) return false;
    uint8_t bytes[4];
    bool ok = false;
    const auto found = wal_.committed().find(page);
    if (found != wal_.committed().end()) {
        ok = ReadAt(wal_fd_, bytes, 4, found->second);
    } else {
        ok = page <= mainFilePages_ &&
             ReadAt(db_, bytes, 4, uint64_t(page - 1) * header_.pageSize());
    }
    if (ok) *next = RecordCodec::Get32(bytes);
    return ok;
}

bool PageSource::ReadMainPage(uint32_t page, uint8_t* image) const {
    if (page == 0 || page > mainFilePages_) return false;
    return ReadAt(db_, image, header_.pageSize(), uint64_t(page - 1) * header_.pageSize());
}

bool PageSource::ReadLogImage(uint64_t offset, uint8_t* image) const {
    return wal_fd_ >= 0 && ReadAt(wal_fd_, image, header_.pageSize(), offset);
}

bool PageSource::ReadJournalImage(uint64_t offset, uint8_t* image) const {
    return journal_fd_ >= 0 && ReadAt(journal_fd_, image, header_.pageSize(), offset);
}
