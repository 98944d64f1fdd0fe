#include "recovery/journal_file.h"

#include <unistd.h>

#include <cstring>

#include "recovery/record_codec.h"

namespace {

const uint8_t kMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

bool ReadNumber(int fd, uint64_t offset, uint32_t* value) {
    uint8_t bytes[4];
    if (pread(fd, bytes, 4, off_t(offset)) != 4) return false;
    *value = RecordCodec::Get32(bytes);
    return true;
}

}  // namespace

void JournalFile::Read(int fd, uint64_t fileSize, uint32_t pageSize, uint32_t maxPage) {
    uint8_t header[28];
    if (fileSize < sizeof header || pread(fd, header, sizeof header, 0) != 28) return;
    if (std::memcmp(header, kMagic, 8) == 0) {
        const uint32_t sector = RecordCodec::Get32(header + 20);
        if (RecordCodec::Get32(header + 24) != pageSize || sector < 28 || sector > 65536) return;
        ReadRecords(fd, fileSize, sector, pageSize, maxPage);
        return;
    }
    // A persisted journal: the header is gone, so try the sector sizes in turn and keep the
    // first at which a run of records with plausible page numbers begins.
    for (uint64_t sector = 512; sector <= 65536 && images_.empty(); sector *= 2) {
        ReadRecords(fd, fileSize, sector, pageSize, maxPage);
    }
}

void JournalFile::ReadRecords(int fd, uint64_t fileSize, uint64_t start, uint32_t pageSize,
                              uint32_t maxPage) {
    const uint64_t record = 8 + uint64_t(pageSize);
    for (uint64_t offset = start; offset + record <= fileSize; offset += record) {
        uint32_t page = 0;
        if (!ReadNumber(fd, offset, &page) || page == 0 || page > maxPage) return;
        images_.push_back({page, offset + 4});
    }
}
