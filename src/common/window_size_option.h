/*
 * The main window's size at its last close, kept beside the user's other choices: the
 * client size and whether it was maximised. Unreadable or missing, the skin's size holds.
 */
#ifndef KELVANE_WINDOW_SIZE_OPTION_H
#define KELVANE_WINDOW_SIZE_OPTION_H

#include <wx/gdicmn.h>
#include <wx/string.h>

class WindowSizeOption {
  public:
    struct Stored {
        wxSize size;  // wxDefaultSize when none is stored
        bool maximised = false;
    };

    static Stored Load();
    static void Save(const wxSize& size, bool maximised);
    static wxString FilePath();

    WindowSizeOption() = delete;
};

#endif
