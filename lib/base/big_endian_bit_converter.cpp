#include "base/big_endian_bit_converter.h"

// Composing with shifts reads most significant byte first on any host byte order.
static uint64_t ReadBigEndian(const unsigned char* buf, size_t off, int width) {
    uint64_t value = 0;
    for (int i = 0; i < width; ++i) value = (value << 8) | buf[off + i];
    return value;
}

uint16_t BigEndianBitConverter::ToUInt16(const unsigned char* buf, size_t off) {
    return static_cast<uint16_t>(ReadBigEndian(buf, off, 2));
}

int32_t BigEndianBitConverter::ToInt32(const unsigned char* buf, size_t off) {
    return static_cast<int32_t>(static_cast<uint32_t>(ReadBigEndian(buf, off, 4)));
}

uint32_t BigEndianBitConverter::ToUInt32(const unsigned char* buf, size_t off) {
    return static_cast<uint32_t>(ReadBigEndian(buf, off, 4));
}

int64_t BigEndianBitConverter::ToInt64(const unsigned char* buf, size_t off) {
    return static_cast<int64_t>(ReadBigEndian(buf, off, 8));
}
