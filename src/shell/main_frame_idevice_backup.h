/*
 * The program's one window: a resizable frame, at least the skin's size, whose surface is
 * the skin's main background grown to the window's size, with the toolbar across the top, the
 * places of the backup list and the content browser below it, and the Help menu (links, interface
 * language, update check, About). It owns the interface language: a switch stores the choice, loads
 * the new catalogue and has every window set its texts again.
 */
#ifndef KELVANE_MAIN_FRAME_IDEVICE_BACKUP_H
#define KELVANE_MAIN_FRAME_IDEVICE_BACKUP_H

#include <wx/bitmap.h>
#include <wx/defs.h>
#include <wx/intl.h>
#include <wx/timer.h>

#include <chrono>
#include <memory>

#include "shell/main_frame.h"

class DhRecoveryKindWindow;
class DhRecoveryListWindow;
class DhToolbar;
typedef struct _GtkWidget GtkWidget;
typedef union _GdkEvent GdkEvent;
class WXDLLIMPEXP_FWD_CORE wxPanel;

class MainFrameIDeviceBackup : public MainFrame {
  public:
    // Window ids of the frame's children.
    static constexpr int kToolbarId = 2003;
    static constexpr int kListWindowId = 0;
    static constexpr int kKindWindowId = 1;
    // Menu commands besides the seven language codes and wxID_ABOUT. They lie above
    // wxWidgets' standard ids: GTK gives standard ids their stock shortcuts (5000 would
    // open the help page on Ctrl+O, 5003 the support page on Ctrl+S).
    static constexpr int kHelpCommand = wxID_HIGHEST + 1;
    static constexpr int kSupportCommand = wxID_HIGHEST + 4;
    static constexpr int kCheckUpdateCommand = wxID_HIGHEST + 5;
    static constexpr int kOpenFolderCommand = wxID_HIGHEST + 6;

    // Binds the backup library.
    MainFrameIDeviceBackup();
    // Releases the backup library, after the background tasks have ended (see
    // OnCloseRequest; a frame destroyed without a close request waits here, bounded).
    ~MainFrameIDeviceBackup() override;

    // How long a close waits for background tasks that were asked to stop. A task still
    // running then (one library call on a huge database) ends with the process, which
    // exits at once without freeing what that task may still use.
    static constexpr int kShutdownWaitMs = 5000;

    // Builds the whole window in the stored language; the title is always the product
    // title (the argument is not used). False when the frame could not be made. Missing
    // skin pictures or entries end the program.
    bool Create(int id, const wxString& title) override;
    // Builds the menu bar anew in the current language and installs it.
    void SetupMenu();
    // Replaces the translation locale with one for a stored language code. The catalogue
    // loads even where the C library has no locale for the language.
    void SelectLanguage(int code);
    // The seven language commands: the command id is the language code.
    void OnLanguage(wxCommandEvent& event);
    // Help, Support, Check for Update and About.
    void OnMenuItemClick(wxCommandEvent& event);
    // The toolbar's Home: back to the backup list, the program's start page.
    void OnHome(wxCommandEvent& event);
    // Open Backup Folder: asks for a folder and lists its backups.
    void OnOpenFolder(wxCommandEvent& event);
    // Lists the backups of a folder on the backup list (a message when it holds none); the
    // command-line folder of `kelvane FOLDER` arrives here too. False when none was found.
    bool OpenBackupFolder(const wxString& folder);

    // The close box under a modal dialog that waits on a worker (the password dialog
    // unlocking). Hides every window at once, asks the tasks to stop and destroys the frame once no
    // task runs and no dialog is modal any more (the process ends after the usual wait).
    void QuitUnderModalDialog();

    int GetCurrentLanguage() const { return currentLanguage_; }
    DhToolbar* GetToolbar() const { return toolbar_; }
    wxPanel* GetBackgroundPanel() const { return panel_; }
    DhRecoveryListWindow* GetListWindow() const { return listWindow_; }
    DhRecoveryKindWindow* GetKindWindow() const { return kindWindow_; }

  private:
    void BindMenuCommands();
    // Grows the skin pieces to the client size and has the screens lay themselves out.
    void OnFrameSize(wxSizeEvent& event);
    void LayoutScreens();
    // The language item to check: the current language, or for a code that is not
    // offered the offered language the texts are actually shown in.
    int ShownLanguage() const;
    void ShowAbout();
    // A close while tasks run hides the window at once, asks the tasks to stop and
    // destroys the window only when none runs any more, so no worker posts into a
    // destroyed screen nor calls the released library.
    void OnCloseRequest(wxCloseEvent& event);
    void OnShutdownTick(wxTimerEvent& event);
    // Ends the process when tasks outlived the wait.
    static void GiveUpWaiting();
    // The close box goes to OnCloseBox instead of wxWidgets' handler.
    void TakeOverCloseBox();
    // The toolkit's close box: a close request as usual; with the frame disabled under a
    // modal dialog that waits on a worker (the password dialog unlocking, see
    // CloseBoxUnderDialog), QuitUnderModalDialog. Always handled.
    static int OnCloseBox(GtkWidget* widget, GdkEvent* event, MainFrameIDeviceBackup* frame);

    DhToolbar* toolbar_;
    DhRecoveryListWindow* listWindow_;
    DhRecoveryKindWindow* kindWindow_;
    wxLocale* locale_;
    int currentLanguage_;

    bool closing_;
    wxTimer shutdownTimer_;
    std::chrono::steady_clock::time_point shutdownDeadline_;

    wxPanel* panel_;
    std::unique_ptr<wxBitmap> background_;
    std::unique_ptr<wxBitmap> kindBackground_;
    std::unique_ptr<wxBitmap> toolbarPiece_;
    std::unique_ptr<wxBitmap> listPiece_;
    std::unique_ptr<wxBitmap> kindPiece_;
    // The pieces as the skin has them, which the ones above grow from.
    wxBitmap toolbarSkin_;
    wxBitmap listSkin_;
    wxBitmap kindSkin_;
    wxSize laidOut_;     // the client size the screens were laid out for
    wxSize normalSize_;  // the client size when not maximised, which is remembered
};

#endif
