#include "recovery/database_header.h"

#include <cstring>

bool DatabaseHeader::Parse(const uint8_t* bytes, uint64_t fileSize) {
    if (fileSize < 100 || std::memcmp(bytes, "SQLite format 3", 16) != 0) return false;
    const uint32_t encoded = RecordCodec::Get16(bytes + 16);
    pageSize_ = encoded == 1 ? 65536 : encoded;
    if (pageSize_ < 512 || (pageSize_ & (pageSize_ - 1)) != 0) return false;
    const uint32_t reserved = bytes[20];
    if (pageSize_ - reserved < 480) return false;
    usableSize_ = pageSize_ - reserved;
    firstTrunk_ = RecordCodec::Get32(bytes + 32);
    freelistCount_ = RecordCodec::Get32(bytes + 36);
    largestRoot_ = RecordCodec::Get32(bytes + 52);
    const uint32_t text = RecordCodec::Get32(bytes + 56);
    encoding_ = text == 2   ? TextEncoding::Utf16Le
                : text == 3 ? TextEncoding::Utf16Be
                            : TextEncoding::Utf8;
    const bool countValid = RecordCodec::Get32(bytes + 24) == RecordCodec::Get32(bytes + 92);
    pageCount_ = countValid ? RecordCodec::Get32(bytes + 28) : 0;
    return true;
}

bool DatabaseHeader::IsPointerMap(uint32_t page) const {
    if (!autoVacuum() || page < 2) return false;
    const uint32_t span = usableSize_ / 5 + 1;
    return (page - 2) % span == 0;
}
