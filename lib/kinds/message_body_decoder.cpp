#include "kinds/message_body_decoder.h"

#include <cstdint>

namespace {

constexpr std::string_view kSignature(
    "\x04\x0B"
    "streamtyped",
    13);
constexpr std::string_view kStringClass("NSString");
constexpr std::string_view kPlaceholder("\xEF\xBF\xBC");  // U+FFFC in UTF-8

constexpr char kStringMarker = '+';
constexpr unsigned char kShortLengthLimit = 0x80;
constexpr unsigned char kLength16 = 0x81;
constexpr unsigned char kLength32 = 0x82;

// Little-endian unsigned integer of width bytes at *pos; false when fewer remain.
bool ReadLittleEndian(std::string_view bytes, size_t* pos, size_t width, uint64_t* value) {
    if (width > bytes.size() - *pos) return false;
    uint64_t result = 0;
    for (size_t i = 0; i < width; ++i) {
        result |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[*pos + i])) << (8 * i);
    }
    *pos += width;
    *value = result;
    return true;
}

// The length that opens a string at *pos, in one of its three forms.
bool ReadLength(std::string_view bytes, size_t* pos, uint64_t* length) {
    if (*pos >= bytes.size()) return false;
    auto first = static_cast<unsigned char>(bytes[(*pos)++]);
    if (first < kShortLengthLimit) {
        *length = first;
        return true;
    }
    if (first == kLength16) return ReadLittleEndian(bytes, pos, 2, length);
    if (first == kLength32) return ReadLittleEndian(bytes, pos, 4, length);
    return false;
}

}  // namespace

bool MessageBodyDecoder::IsArchive(std::string_view body) {
    return body.substr(0, kSignature.size()) == kSignature;
}

bool MessageBodyDecoder::DecodeText(std::string_view body, std::string_view* text) {
    if (!IsArchive(body)) return false;
    size_t pos = body.find(kStringClass, kSignature.size());
    if (pos == std::string_view::npos) return false;
    pos = body.find(kStringMarker, pos + kStringClass.size());
    if (pos == std::string_view::npos) return false;
    ++pos;
    uint64_t length = 0;
    if (!ReadLength(body, &pos, &length) || length > body.size() - pos) return false;
    *text = body.substr(pos, static_cast<size_t>(length));
    return true;
}

void MessageBodyDecoder::RemoveAttachmentPlaceholders(std::string* text) {
    size_t pos = text->find(kPlaceholder);
    if (pos == std::string::npos) return;
    // Checked on what has been kept, so bytes that only meet once a placeholder between
    // them is gone (possible in damaged text) go as well.
    size_t out = pos;
    for (; pos < text->size(); ++pos) {
        (*text)[out++] = (*text)[pos];
        if (out >= kPlaceholder.size() &&
            text->compare(out - kPlaceholder.size(), kPlaceholder.size(), kPlaceholder) == 0) {
            out -= kPlaceholder.size();
        }
    }
    text->resize(out);
}
