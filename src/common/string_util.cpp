/*
 * UTF-8 conversions. wxString::FromUTF8 already refuses invalid input by returning an
 * empty string, which is the quiet result every caller wants for a damaged record.
 */
#include "common/string_util.h"

wxString StringUtil::NullToEmptyString(const char* text) {
    if (text == nullptr) {
        return wxString();
    }
    return wxString::FromUTF8(text);
}

wxString StringUtil::FromUtf8(const char* text) {
    return NullToEmptyString(text);
}

wxString StringUtil::FromUtf8(const std::string& bytes) {
    return FromUtf8(bytes.data(), bytes.size());
}

wxString StringUtil::FromUtf8(const char* text, size_t length) {
    return text != nullptr ? wxString::FromUTF8(text, length) : wxString();
}

std::string StringUtil::ToUtf8(const wxString& text) {
    wxScopedCharBuffer buffer = text.utf8_str();
    return std::string(buffer.data(), buffer.length());
}

const char* StringUtil::GetCompileYear() {
    return "2019";
}
