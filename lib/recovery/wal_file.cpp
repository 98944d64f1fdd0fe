#include "recovery/wal_file.h"

#include <unistd.h>

#include <vector>

#include "recovery/record_codec.h"

namespace {

struct Checksum {
    uint32_t s0 = 0;
    uint32_t s1 = 0;
};

// The log's checksum: over 32-bit words, s0 += word0 + s1; s1 += word1 + s0, with the
// words read in the byte order the magic names.
void Accumulate(const uint8_t* p, size_t size, bool bigEndian, Checksum* sum) {
    for (size_t i = 0; i + 8 <= size; i += 8) {
        const uint32_t a =
            bigEndian ? RecordCodec::Get32(p + i)
                      : uint32_t(p[i] | p[i + 1] << 8 | p[i + 2] << 16 | uint32_t(p[i + 3]) << 24);
        const uint32_t b =
            bigEndian
                ? RecordCodec::Get32(p + i + 4)
                : uint32_t(p[i + 4] | p[i + 5] << 8 | p[i + 6] << 16 | uint32_t(p[i + 7]) << 24);
        sum->s0 += a + sum->s1;
        sum->s1 += b + sum->s0;
    }
}

bool ReadAt(int fd, uint8_t* buffer, size_t size, uint64_t offset) {
    size_t done = 0;
    while (done < size) {
        const ssize_t got = pread(fd, buffer + done, size - done, off_t(offset + done));
        if (got <= 0) return false;
        done += size_t(got);
    }
    return true;
}

}  // namespace

void WalFile::Read(int fd, uint64_t fileSize, uint32_t pageSize) {
    uint8_t header[32];
    if (fileSize < 32 || !ReadAt(fd, header, sizeof header, 0)) return;
    const uint32_t magic = RecordCodec::Get32(header);
    if ((magic & 0xFFFFFFFE) != 0x377f0682 || RecordCodec::Get32(header + 8) != pageSize) return;
    const bool bigEndian = (magic & 1) != 0;
    Checksum sum;
    Accumulate(header, 24, bigEndian, &sum);
    bool valid =
        sum.s0 == RecordCodec::Get32(header + 24) && sum.s1 == RecordCodec::Get32(header + 28);
    const uint32_t salt1 = RecordCodec::Get32(header + 16);
    const uint32_t salt2 = RecordCodec::Get32(header + 20);

    std::unordered_map<uint32_t, uint64_t> pending;
    std::vector<uint8_t> frame(24 + size_t(pageSize));
    for (uint64_t offset = 32; offset + frame.size() <= fileSize; offset += frame.size()) {
        if (!ReadAt(fd, frame.data(), frame.size(), offset)) break;
        const uint32_t page = RecordCodec::Get32(frame.data());
        if (page == 0) {
            valid = false;
            continue;
        }
        frames_.push_back({page, offset + 24});
        if (!valid) continue;
        Checksum next = sum;
        Accumulate(frame.data(), 8, bigEndian, &next);
        Accumulate(frame.data() + 24, pageSize, bigEndian, &next);
        valid = RecordCodec::Get32(frame.data() + 8) == salt1 &&
                RecordCodec::Get32(frame.data() + 12) == salt2 &&
                RecordCodec::Get32(frame.data() + 16) == next.s0 &&
                RecordCodec::Get32(frame.data() + 20) == next.s1;
        if (!valid) continue;
        sum = next;
        validFrames_ = frames_.size();
        pending[page] = offset + 24;
        const uint32_t sizeAfterCommit = RecordCodec::Get32(frame.data() + 4);
        if (sizeAfterCommit != 0) {
            for (const auto& entry : pending) committed_[entry.first] = entry.second;
            pending.clear();
            committedPageCount_ = sizeAfterCommit;
        }
    }
}
