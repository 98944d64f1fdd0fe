/*
 * The record format of SQLite database files, read from untrusted bytes: varints (1 to 9
 * bytes, big-endian, seven bits a byte and eight in the ninth), serial types and their
 * sizes, and the values of a record body. Every read is checked against the bytes given;
 * nothing here allocates more than the values it returns.
 */
#ifndef QUARN_RECOVERY_RECORD_CODEC_H
#define QUARN_RECOVERY_RECORD_CODEC_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "recovery/record_value.h"

enum class TextEncoding { Utf8 = 1, Utf16Le = 2, Utf16Be = 3 };

class RecordCodec {
  public:
    // Reads one varint from [p, end); returns its length, or 0 when it runs past end.
    static size_t ReadVarint(const uint8_t* p, const uint8_t* end, uint64_t* value);

    // Bytes the value of a serial type takes in the body; -1 for the reserved types 10, 11.
    static int64_t SerialSize(uint64_t type);

    // The value class a serial type stores.
    static RecordValue::Kind KindOf(uint64_t type);

    // Reads the serial types of a record header of headerSize bytes that starts at p
    // (the header-size varint already passed: p points at the first type). False when a
    // type is reserved, a varint runs past the header, or there are more than maxTypes.
    static bool ReadTypes(const uint8_t* p, const uint8_t* headerEnd, size_t maxTypes,
                          std::vector<uint64_t>* types);

    // Sum of the body sizes of types; -1 when one is reserved.
    static int64_t BodySize(const std::vector<uint64_t>& types);

    // Decodes a body of exactly BodySize(types) bytes. With strict (carved bytes), texts must
    // be valid in the database's encoding, free of NUL and of control characters other than
    // tab, line feed and carriage return (a carved text that holds them was never one), and
    // reals must be numbers (SQLite stores no NaN) of a size data holds
    // (0, or between 1e-50 and 1e50); false when a value fails. Without it
    // (live rows), texts are taken as they are, ill-formed UTF-16 replaced.
    static bool DecodeBody(const std::vector<uint64_t>& types, const uint8_t* body,
                           TextEncoding encoding, bool strict, std::vector<RecordValue>* values);

    // A hash of the types and the body bytes, the same for equal stored records.
    static uint64_t Hash(const std::vector<uint64_t>& types, const uint8_t* body, size_t size);

    // The body's size mixed with its first bytes: equal for equal bodies, cheap to read
    // from a live cell before its payload is hashed.
    static uint64_t Lead(const uint8_t* body, size_t size);

    static uint32_t Get32(const uint8_t* p) {
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
    static uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
};

#endif
