#include "kinds/note_body_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>

namespace {

constexpr size_t kFixedTextOffset = 14;
// Output is inflated into a buffer of this size and appended: growing the string itself
// before each step would clear every byte it adds, far more than a note holds.
constexpr size_t kInflateChunk = 16 * 1024;

enum WireType : uint64_t { kVarint = 0, kFixed64 = 1, kLengthDelimited = 2, kFixed32 = 5 };

// Reads a base-128 varint at *pos; false when it runs past the end or beyond 64 bits.
bool ReadVarint(std::string_view bytes, size_t* pos, uint64_t* value) {
    uint64_t result = 0;
    for (unsigned shift = 0; shift < 64; shift += 7) {
        if (*pos >= bytes.size()) return false;
        auto byte = static_cast<unsigned char>(bytes[(*pos)++]);
        if (shift == 63 && byte > 1) return false;
        result |= static_cast<uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            *value = result;
            return true;
        }
    }
    return false;
}

// Moves *pos past n bytes; false when fewer remain.
bool Skip(std::string_view bytes, size_t* pos, uint64_t n) {
    if (n > bytes.size() - *pos) return false;
    *pos += static_cast<size_t>(n);
    return true;
}

}  // namespace

bool NoteBodyDecoder::Inflate(const unsigned char* data, size_t size, std::string* out) {
    out->clear();
    if (data == nullptr || size == 0) return false;
    z_stream stream{};
    if (inflateInit2(&stream, 31) != Z_OK) return false;
    stream.next_in = const_cast<unsigned char*>(data);
    size_t inputLeft = size;  // zlib counts input in 32-bit units: offer it in slices
    bool ok = false;
    unsigned char chunk[kInflateChunk];
    for (;;) {
        if (stream.avail_in == 0 && inputLeft > 0) {
            stream.avail_in = static_cast<uInt>(std::min<size_t>(inputLeft, UINT32_MAX));
            inputLeft -= stream.avail_in;
        }
        if (out->size() > kMaxInflatedSize) break;
        stream.next_out = chunk;
        stream.avail_out = static_cast<uInt>(sizeof chunk);
        int status = inflate(&stream, Z_NO_FLUSH);
        out->append(reinterpret_cast<const char*>(chunk), sizeof chunk - stream.avail_out);
        bool inputUsed = stream.avail_in == 0 && inputLeft == 0;
        if (status == Z_STREAM_END) {
            ok = true;
            break;
        }
        // All input used before the stream's end: keep what the cut stream held.
        if ((status == Z_OK || status == Z_BUF_ERROR) && inputUsed && stream.avail_out != 0) {
            ok = true;
            break;
        }
        if (status != Z_OK) break;
    }
    inflateEnd(&stream);
    return ok && !out->empty() && out->size() <= kMaxInflatedSize;
}

bool NoteBodyDecoder::ExtractText(std::string_view document, std::string* text) {
    std::string_view decoded;
    if (DecodeText(document, &decoded)) {
        text->assign(decoded);
    } else {
        *text = FixedOffsetText(document);
    }
    return IsValidUtf8(*text);
}

bool NoteBodyDecoder::DecodeText(std::string_view document, std::string_view* text) {
    std::string_view note;
    std::string_view body;
    std::string_view found;
    if (!FindLengthDelimited(document, 2, &note) || !FindLengthDelimited(note, 3, &body) ||
        !FindLengthDelimited(body, 2, &found)) {
        return false;
    }
    *text = found;
    return true;
}

std::string NoteBodyDecoder::FixedOffsetText(std::string_view document) {
    if (document.size() <= kFixedTextOffset) return "";
    std::string_view rest = document.substr(kFixedTextOffset);
    size_t end = rest.find_first_of(std::string_view("\x1A\0", 2));
    return std::string(rest.substr(0, end));
}

bool NoteBodyDecoder::FindLengthDelimited(std::string_view message, uint64_t field,
                                          std::string_view* value) {
    bool found = false;
    size_t pos = 0;
    while (pos < message.size()) {
        uint64_t tag = 0;
        if (!ReadVarint(message, &pos, &tag) || (tag >> 3) == 0) return false;
        uint64_t scratch = 0;
        switch (tag & 7) {
            case kVarint:
                if (!ReadVarint(message, &pos, &scratch)) return false;
                break;
            case kFixed64:
                if (!Skip(message, &pos, 8)) return false;
                break;
            case kFixed32:
                if (!Skip(message, &pos, 4)) return false;
                break;
            case kLengthDelimited: {
                if (!ReadVarint(message, &pos, &scratch)) return false;
                size_t start = pos;
                if (!Skip(message, &pos, scratch)) return false;
                if (!found && (tag >> 3) == field) {
                    *value = message.substr(start, pos - start);
                    found = true;
                }
                break;
            }
            default:  // groups and reserved wire types: not a document we read
                return false;
        }
    }
    return found;
}

bool NoteBodyDecoder::IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        auto lead = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        uint32_t min = 0;
        uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, code = lead & 0x07;
        } else {
            return false;
        }
        if (extra >= text.size() - i) return false;
        for (size_t k = 1; k <= extra; ++k) {
            auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = code << 6 | (next & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and values beyond Unicode are not text.
        if (code < min || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return false;
        i += extra + 1;
    }
    return true;
}
