/*
 * The one way the program hands something to the desktop: a web address or a local page
 * to the user's browser, a folder to the file manager. Tests replace the hook and see
 * what would have been opened.
 */
#ifndef KELVANE_LAUNCHER_H
#define KELVANE_LAUNCHER_H

#include <wx/string.h>

#include <functional>

class Launcher {
  public:
    // Receives what would be opened: the address, or the folder's path.
    typedef std::function<void(const wxString& target)> Hook;

    // Opens url (http, https or file) in the default browser.
    static void OpenUrl(const wxString& url);
    // Shows folder in the file manager. False when none could be started (a hook always
    // succeeds).
    static bool OpenFolder(const wxString& folder);
    // Replaces the hook; an empty one restores the desktop. Returns the previous hook.
    static Hook SetHook(Hook hook);

    Launcher() = delete;
};

#endif
