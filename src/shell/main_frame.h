/*
 * The general frame under the main window: creation with a resize border and a maximise
 * box, and the answer of the update check (new version, latest version, failure).
 * It also owns the one way the program opens web addresses, which tests replace.
 */
#ifndef KELVANE_MAIN_FRAME_H
#define KELVANE_MAIN_FRAME_H

#include <wx/frame.h>

#include <functional>

class MainFrame : public wxFrame {
  public:
    // Opens an address in the user's browser.
    typedef std::function<void(const wxString& url)> BrowserLauncher;

    MainFrame();

    // CreateWithSize with the default size.
    virtual bool Create(int id, const wxString& title);
    // A parentless frame at the default position with the window manager's frame:
    // caption, system menu, close, minimise and maximise boxes and a resize border.
    // What wxFrame::Create returns.
    virtual bool CreateWithSize(int id, const wxString& title, const wxSize& size);
    // Shows the update check's answer: the event's string is the published version, empty
    // when the check failed.
    void OnCheckForUpdate(wxCommandEvent& event);

    // Opens url with the current launcher (the default browser unless replaced).
    static void OpenUrl(const wxString& url);
    // Opens the user guide shipped in the install folder ("Help/index.html").
    static void OpenHelp();
    // Opens url when it names a real service; otherwise (the shipped placeholder, an
    // empty entry) tells the user that this build has none, in the words of absentText
    // (a catalogue text).
    static void OpenServiceUrl(const wxString& url, const char* absentText);
    // Replaces the launcher; an empty one restores the default browser. Returns the
    // previous launcher.
    static BrowserLauncher SetBrowserLauncher(BrowserLauncher launcher);

  private:
    wxDECLARE_EVENT_TABLE();
};

#endif
