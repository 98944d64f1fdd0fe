/*
 * Where the program's own files lie: the folder of the running executable. The build
 * tree and an installed tree look the same from here (program, library, option.cfg,
 * Themes/ and Language/ side by side).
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
    static wxString getInstallDirectory();
};

#endif
