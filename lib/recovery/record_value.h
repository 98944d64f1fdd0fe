/*
 * One value of a carved record, as its serial type stored it: texts converted to UTF-8
 * from the database's encoding, blobs as their bytes, integers and reals as numbers.
 */
#ifndef QUARN_RECOVERY_RECORD_VALUE_H
#define QUARN_RECOVERY_RECORD_VALUE_H

#include <cstdint>
#include <string>

struct RecordValue {
    enum class Kind { Null, Integer, Real, Text, Blob };

    Kind kind = Kind::Null;
    int64_t integer = 0;
    double real = 0;
    std::string bytes;  // Text: UTF-8; Blob: the stored bytes

    bool operator==(const RecordValue& other) const {
        if (kind != other.kind) return false;
        if (kind == Kind::Integer) return integer == other.integer;
        if (kind == Kind::Real) return real == other.real;
        return bytes == other.bytes;
    }
    bool operator!=(const RecordValue& other) const { return !(*this == other); }
};

#endif
