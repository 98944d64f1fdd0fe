#include "common/utf8_text.h"

#include <cstdlib>

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";

bool InRange(unsigned char c, unsigned char low, unsigned char high) {
    return c >= low && c <= high;
}

}  // namespace

size_t Utf8Text::SequenceAt(std::string_view text, size_t at, size_t* skip) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    *skip = 1;
    if (lead < 0x80) return 1;
    size_t length = 0;
    // The allowed range of the second byte narrows for the leads that could otherwise
    // start an overlong form, a surrogate or a value beyond U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (InRange(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (InRange(lead, 0xE0, 0xEF)) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (InRange(lead, 0xF0, 0xF4)) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if (at + i >= text.size()) return 0;
        const bool fits = i == 1 ? InRange(byte(i), low, high) : InRange(byte(i), 0x80, 0xBF);
        if (!fits) return 0;
        *skip = i + 1;
    }
    return length;
}

bool Utf8Text::IsValid(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        size_t skip = 0;
        const size_t length = SequenceAt(text, at, &skip);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string Utf8Text::Sanitized(std::string_view text) {
    if (IsValid(text)) return std::string(text);
    std::string repaired;
    repaired.reserve(text.size() + 8);
    for (size_t at = 0; at < text.size();) {
        size_t skip = 0;
        const size_t length = SequenceAt(text, at, &skip);
        if (length != 0) {
            repaired.append(text.substr(at, length));
            at += length;
        } else {
            repaired += kReplacement;
            at += skip;
        }
    }
    return repaired;
}

void Utf8Text::SanitizeTree(plist_t node) {
    switch (node != nullptr ? plist_get_node_type(node) : PLIST_NONE) {
        case PLIST_STRING: {
            uint64_t length = 0;
            const char* value = plist_get_string_ptr(node, &length);
            if (value == nullptr) return;
            const std::string_view text(value, length);
            if (!IsValid(text)) plist_set_string_val(node, Sanitized(text).c_str());
            return;
        }
        case PLIST_ARRAY: {
            const uint32_t count = plist_array_get_size(node);
            for (uint32_t i = 0; i < count; ++i) SanitizeTree(plist_array_get_item(node, i));
            return;
        }
        case PLIST_DICT: {
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(node, &iter);
            if (iter == nullptr) return;
            for (;;) {
                char* key = nullptr;
                plist_t value = nullptr;
                plist_dict_next_item(node, iter, &key, &value);
                if (key == nullptr) break;
                std::free(key);
                SanitizeTree(value);
            }
            std::free(iter);
            return;
        }
        default:
            return;
    }
}
