#include "base/wal_image.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "base/quarn_handles.h"
#include "base/vq_tool.h"

namespace {

const uint32_t kMagicLittle = 0x377f0682;  // checksums over little-endian words
const uint32_t kMagicBig = 0x377f0683;     // over big-endian words
const size_t kWalHeader = 32;
const size_t kFrameHeader = 24;
const size_t kDatabaseHeader = 100;
const char kSqliteMagic[] = "SQLite format 3";
// A database bigger than this is read without its log rather than copied into memory.
const uint64_t kMaxImage = uint64_t{2} << 30;

uint32_t Big32(const unsigned char* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

uint32_t Word(const unsigned char* p, bool big) {
    return big ? Big32(p)
               : uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// The log's checksum: over pairs of 32-bit words, continuing from s.
void Checksum(const unsigned char* data, size_t size, bool big, uint32_t s[2]) {
    for (size_t i = 0; i + 8 <= size; i += 8) {
        s[0] += Word(data + i, big) + s[1];
        s[1] += Word(data + i + 4, big) + s[0];
    }
}

bool ReadAll(const std::string& path, std::string* bytes) {
    FilePtr file(VQOpenRegularFile(path.c_str()));
    if (!file) return false;
    bytes->clear();
    char buffer[1 << 16];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        bytes->append(buffer, got);
        if (bytes->size() > kMaxImage) return false;
    }
    return !ferror(file.get());
}

uint32_t PageSizeOf(const std::string& database) {
    const auto* header = reinterpret_cast<const unsigned char*>(database.data());
    const uint32_t size = uint32_t{header[16]} << 8 | header[17];
    return size == 1 ? 65536 : size;
}

struct Commit {
    std::unordered_map<uint32_t, size_t> pages;  // page -> offset of its image in the log
    uint32_t pageCount = 0;                      // database size after the commit
};

// The pages of the log's last valid commit; pageCount 0 when it has none.
Commit LastCommit(const std::string& log, uint32_t pageSize) {
    Commit commit;
    const auto* bytes = reinterpret_cast<const unsigned char*>(log.data());
    if (log.size() < kWalHeader) return commit;
    const uint32_t magic = Big32(bytes);
    if ((magic != kMagicLittle && magic != kMagicBig) || Big32(bytes + 8) != pageSize) {
        return commit;
    }
    const bool big = magic == kMagicBig;
    uint32_t sum[2] = {0, 0};
    Checksum(bytes, 24, big, sum);
    if (sum[0] != Big32(bytes + 24) || sum[1] != Big32(bytes + 28)) return commit;
    std::unordered_map<uint32_t, size_t> pending;
    for (size_t frame = kWalHeader; frame + kFrameHeader + pageSize <= log.size();
         frame += kFrameHeader + pageSize) {
        const unsigned char* header = bytes + frame;
        if (std::memcmp(header + 8, bytes + 16, 8) != 0) break;  // salts of another log
        Checksum(header, 8, big, sum);
        Checksum(header + kFrameHeader, pageSize, big, sum);
        if (sum[0] != Big32(header + 16) || sum[1] != Big32(header + 20)) break;
        const uint32_t page = Big32(header);
        if (page == 0) break;
        pending[page] = frame + kFrameHeader;
        if (const uint32_t size = Big32(header + 4)) {
            for (const auto& entry : pending) commit.pages[entry.first] = entry.second;
            pending.clear();
            commit.pageCount = size;
        }
    }
    return commit;
}

}  // namespace

bool WalImage::Build(const std::string& dbPath, const std::string& walPath, std::string* image,
                     bool* applied) {
    *applied = false;
    if (!ReadAll(dbPath, image) || image->size() < kDatabaseHeader ||
        std::memcmp(image->data(), kSqliteMagic, sizeof kSqliteMagic) != 0) {
        return false;
    }
    std::string log;
    const uint32_t pageSize = PageSizeOf(*image);
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || !ReadAll(walPath, &log)) return true;
    const Commit commit = LastCommit(log, pageSize);
    if (commit.pageCount == 0 || uint64_t{commit.pageCount} * pageSize > kMaxImage) return true;
    image->resize(size_t{commit.pageCount} * pageSize, '\0');
    for (const auto& entry : commit.pages) {
        if (entry.first > commit.pageCount) continue;
        image->replace(size_t{entry.first - 1} * pageSize, pageSize, log, entry.second, pageSize);
    }
    // Read and write versions 1: a rollback-journal database, which memory can hold.
    (*image)[18] = 1;
    (*image)[19] = 1;
    *applied = true;
    return true;
}
