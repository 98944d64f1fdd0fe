/*
 * The application object: the start-up sequence (English start-up locale, image and zip
 * handlers, the per-user folder, options, skin, main window) and the end of the run.
 * Lives for the whole process; runs on the GUI thread only.
 */
#ifndef KELVANE_MAIN_APP_H
#define KELVANE_MAIN_APP_H

#include <wx/app.h>
#include <wx/intl.h>

class MainApp : public wxApp {
  public:
    MainApp();

    // The start-up sequence; always true (a broken skin ends the program by itself).
    bool OnInit() override;
    // Deletes the options; 0.
    int OnExit() override;

    // The folder of `kelvane FOLDER`: the first argument after the program's name that is
    // not an option, or the one after "--" as it is; empty when there is none.
    static wxString FolderArgument(const wxArrayString& arguments);

    // Initialises the start-up locale for a stored language code and loads the "language"
    // catalogue from the Themes folder. Called once, by OnInit.
    void SelectLanguage(int code);

  private:
    // Hands an update-check answer from a worker to the top-level window, on the GUI
    // thread; dropped when there is none.
    void OnUpdateAnswer(wxCommandEvent& event);

    wxLocale locale_;
};

// Creates the per-user folder (the user's data folder plus the application identifier,
// parents included) and sets kAppSupportDir to it. Without a user data folder, or when the
// folder cannot be made, kAppSupportDir stays as it was (empty at start-up).
void InitUserDataFolder();

#endif
