/*
 * File helpers for the export and the record model: a free numbered name for a copy, a
 * display size, and fopen with a UTF-8 path. Stateless; safe on any thread.
 */
#ifndef KELVANE_FILE_UTIL_H
#define KELVANE_FILE_UTIL_H

#include <wx/string.h>

#include <cstdio>
#include <string>

#include "base/quarn_handles.h"

class FileUtil {
  public:
    // A path naming nothing that exists, made from path: path itself when it is free,
    // else "<folder>/<base>(n)<.ext>" for the first free n from 1 to 999. Returned
    // unchanged when the name has no folder separator or no ".", and also when all 999 are
    // taken, so a caller that must not overwrite checks the result again. Null gives "".
    static std::string GetNewFileName(const char* path);
    // "%.1f B", "KB", "MB" or "GB" in steps of 1024; thresholds on the unrounded value.
    static wxString ZLGetFormatSizeFromBytes(unsigned long long bytes);
    // fopen with a UTF-8 path; null on failure. The caller closes the file.
    static FILE* WXfopen(const char* path, const char* mode);
    // True when anything, even a dangling link, lies at path.
    static bool Exists(const std::string& path);
    // The longest a file name may be on the file systems the copies go to, in bytes.
    static constexpr size_t kMaxNameBytes = 255;
    // name cut to at most maxBytes bytes, its extension (the part from the last ".", when
    // it is short) kept and no UTF-8 sequence cut in two; a name that fits is returned as
    // it is.
    static std::string FitName(const std::string& name, size_t maxBytes = kMaxNameBytes);
};

#endif
