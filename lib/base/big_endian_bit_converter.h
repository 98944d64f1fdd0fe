/*
 * Reads big-endian numbers out of a byte buffer (the Manifest.mbdb format). The caller
 * guarantees that the bytes from off up to the width of the number are readable.
 */
#ifndef QUARN_BIG_ENDIAN_BIT_CONVERTER_H
#define QUARN_BIG_ENDIAN_BIT_CONVERTER_H

#include <cstddef>
#include <cstdint>

class BigEndianBitConverter {
  public:
    static uint16_t ToUInt16(const unsigned char* buf, size_t off);
    static int32_t ToInt32(const unsigned char* buf, size_t off);
    static uint32_t ToUInt32(const unsigned char* buf, size_t off);
    static int64_t ToInt64(const unsigned char* buf, size_t off);
};

#endif
