/*
 * The program's one place for turning bytes into wxString and back. Backup records and
 * file paths arrive as UTF-8 C strings; the windows work with wxString. Pure functions,
 * safe on any thread.
 */
#ifndef KELVANE_STRING_UTIL_H
#define KELVANE_STRING_UTIL_H

#include <wx/string.h>

#include <string>

class StringUtil {
  public:
    // An empty string for a null pointer, else the text decoded as UTF-8 (invalid UTF-8
    // gives an empty string rather than garbage).
    static wxString NullToEmptyString(const char* text);
    // The same for a terminated text (null gives an empty string), for bytes and for the
    // first length bytes of text.
    static wxString FromUtf8(const char* text);
    static wxString FromUtf8(const std::string& bytes);
    static wxString FromUtf8(const char* text, size_t length);
    static std::string ToUtf8(const wxString& text);
    // The year the About box names in its notice; a static C string.
    static const char* GetCompileYear();
};

#endif
