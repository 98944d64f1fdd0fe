#include "recovery/record_codec.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

bool AppendUtf8(uint32_t code, std::string* out) {
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    if (code < 0x80) {
        out->push_back(char(code));
    } else if (code < 0x800) {
        out->push_back(char(0xC0 | code >> 6));
        out->push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out->push_back(char(0xE0 | code >> 12));
        out->push_back(char(0x80 | (code >> 6 & 0x3F)));
        out->push_back(char(0x80 | (code & 0x3F)));
    } else {
        out->push_back(char(0xF0 | code >> 18));
        out->push_back(char(0x80 | (code >> 12 & 0x3F)));
        out->push_back(char(0x80 | (code >> 6 & 0x3F)));
        out->push_back(char(0x80 | (code & 0x3F)));
    }
    return true;
}

bool Acceptable(uint32_t code, bool strict) {
    return !strict || code >= 0x20 || code == '\t' || code == '\n' || code == '\r';
}

// Strict UTF-8: shortest forms only, no surrogates, nothing past U+10FFFF.
bool CheckUtf8(const uint8_t* p, size_t size, bool strict, std::string* out) {
    if (!strict) {
        out->assign(reinterpret_cast<const char*>(p), size);
        return true;
    }
    size_t i = 0;
    while (i < size) {
        uint32_t c = p[i];
        const size_t extra = c < 0x80         ? 0
                             : (c >> 5) == 6  ? 1
                             : (c >> 4) == 14 ? 2
                             : (c >> 3) == 30 ? 3
                                              : 9;
        if (extra == 9 || i + extra >= size) return false;
        uint32_t code = extra == 0 ? c : c & (0x3F >> extra);
        for (size_t k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            code = code << 6 | (p[i + k] & 0x3F);
        }
        static const uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (code < kMinimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        if (!Acceptable(code, true)) return false;
        i += extra + 1;
    }
    out->assign(reinterpret_cast<const char*>(p), size);
    return true;
}

bool ConvertUtf16(const uint8_t* p, size_t size, bool bigEndian, bool strict, std::string* out) {
    if (size % 2 != 0 && strict) return false;
    size -= size % 2;
    out->clear();
    auto unit = [p, bigEndian](size_t i) {
        return bigEndian ? uint32_t(p[i] << 8 | p[i + 1]) : uint32_t(p[i + 1] << 8 | p[i]);
    };
    for (size_t i = 0; i < size; i += 2) {
        uint32_t code = unit(i);
        const uint32_t low = i + 4 <= size ? unit(i + 2) : 0;
        if (code >= 0xD800 && code <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            if (strict) return false;
            code = 0xFFFD;
        }
        if (!Acceptable(code, strict) || !AppendUtf8(code, out)) return false;
    }
    return true;
}

}  // namespace

size_t RecordCodec::ReadVarint(const uint8_t* p, const uint8_t* end, uint64_t* value) {
    uint64_t v = 0;
    for (size_t i = 0; i < 9; ++i) {
        if (p + i >= end) return 0;
        if (i == 8) {
            *value = v << 8 | p[i];
            return 9;
        }
        v = v << 7 | (p[i] & 0x7F);
        if ((p[i] & 0x80) == 0) {
            *value = v;
            return i + 1;
        }
    }
    return 0;
}

int64_t RecordCodec::SerialSize(uint64_t type) {
    static const int64_t kFixed[] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0, -1, -1};
    if (type < 12) return kFixed[type];
    if (type > (uint64_t(1) << 40)) return -1;  // no record holds a terabyte value
    return int64_t((type - 12) / 2);
}

RecordValue::Kind RecordCodec::KindOf(uint64_t type) {
    if (type == 0) return RecordValue::Kind::Null;
    if (type == 7) return RecordValue::Kind::Real;
    if (type < 12) return RecordValue::Kind::Integer;
    return type % 2 == 0 ? RecordValue::Kind::Blob : RecordValue::Kind::Text;
}

bool RecordCodec::ReadTypes(const uint8_t* p, const uint8_t* headerEnd, size_t maxTypes,
                            std::vector<uint64_t>* types) {
    types->clear();
    while (p < headerEnd) {
        uint64_t type = 0;
        const size_t length = ReadVarint(p, headerEnd, &type);
        if (length == 0 || SerialSize(type) < 0 || types->size() == maxTypes) return false;
        types->push_back(type);
        p += length;
    }
    return true;
}

int64_t RecordCodec::BodySize(const std::vector<uint64_t>& types) {
    int64_t total = 0;
    for (uint64_t type : types) {
        const int64_t size = SerialSize(type);
        if (size < 0) return -1;
        total += size;
    }
    return total;
}

bool RecordCodec::DecodeBody(const std::vector<uint64_t>& types, const uint8_t* body,
                             TextEncoding encoding, bool strict, std::vector<RecordValue>* values) {
    values->assign(types.size(), RecordValue());
    for (size_t i = 0; i < types.size(); ++i) {
        const uint64_t type = types[i];
        const size_t size = size_t(SerialSize(type));
        RecordValue& value = (*values)[i];
        value.kind = KindOf(type);
        if (type >= 1 && type <= 6) {
            uint64_t v = body[0] & 0x80 ? ~uint64_t(0) : 0;
            for (size_t k = 0; k < size; ++k) v = v << 8 | body[k];
            value.integer = int64_t(v);
        } else if (type == 7) {
            uint64_t bits = 0;
            for (size_t k = 0; k < 8; ++k) bits = bits << 8 | body[k];
            std::memcpy(&value.real, &bits, sizeof bits);
            // SQLite stores no NaN; a carved real far outside what data holds is bytes of
            // something else.
            const double size = std::fabs(value.real);
            if (strict && (std::isnan(value.real) || size > 1e50 || (size != 0 && size < 1e-50)))
                return false;
        } else if (type == 8 || type == 9) {
            value.integer = int64_t(type - 8);
        } else if (value.kind == RecordValue::Kind::Blob) {
            value.bytes.assign(reinterpret_cast<const char*>(body), size);
        } else if (value.kind == RecordValue::Kind::Text) {
            const bool ok = encoding == TextEncoding::Utf8
                                ? CheckUtf8(body, size, strict, &value.bytes)
                                : ConvertUtf16(body, size, encoding == TextEncoding::Utf16Be,
                                               strict, &value.bytes);
            if (!ok) return false;
        }
        body += size;
    }
    return true;
}

uint64_t RecordCodec::Hash(const std::vector<uint64_t>& types, const uint8_t* body, size_t size) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ size;
    auto mix = [&h](uint64_t word) {
        h ^= word;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    };
    for (uint64_t type : types) mix(type);
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, body + i, 8);
        mix(word);
    }
    uint64_t tail = 0;
    for (; i < size; ++i) tail = tail << 8 | body[i];
    mix(tail);
    return h;
}

uint64_t RecordCodec::Lead(const uint8_t* body, size_t size) {
    uint64_t lead = 0;
    for (size_t i = 0; i < size && i < 8; ++i) lead = lead << 8 | body[i];
    return (lead ^ (uint64_t(size) << 48 | uint64_t(size) >> 16)) * 0xFF51AFD7ED558CCDull;
}
