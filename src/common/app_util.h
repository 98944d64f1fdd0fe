/*
 * Where the program's own files lie, found from the running executable: beside it in the
 * build tree (program, library, option.cfg, Themes/ and Language/ side by side), or in
 * ../share/kelvane when it is installed (bin/kelvane and share/kelvane/).
 */
#ifndef KELVANE_APP_UTIL_H
#define KELVANE_APP_UTIL_H

#include <wx/string.h>

class AppUtil {
  public:
    // The folder of the running executable, without a trailing "/". Read from the
    // process's own executable link, so it is right when the program was started by name
    // through PATH; falls back to the first command-line argument when the link cannot be
    // read. Empty when neither is known.
    static wxString getAppRunDirectory();
    // The folder part of an executable path: "\" counts as "/", and the result is
    // everything before the last "/" (empty when there is none).
    static wxString getAppRunDirectory(const wxString& executablePath);
    // The folder of the program's read-only files for the running executable.
    static wxString getInstallDirectory();
    // The same for an executable in runDirectory: runDirectory itself when option.cfg lies
    // there, else runDirectory/../share/kelvane when option.cfg lies there, else
    // runDirectory (whose missing files then fail where they are read, as before).
    static wxString getInstallDirectory(const wxString& runDirectory);
};

#endif
