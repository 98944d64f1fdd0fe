/*
 * While one lives, the main window keeps hearing its close box under a modal dialog: the
 * toolkit drops a close request for every window of the group that holds a modal grab,
 * so the dialog gets a window group of its own, and the main window is disabled instead,
 * which keeps its clicks and keys away as the grab did. The main window's close handler
 * decides what the close means. Made before the dialog is shown.
 */
#ifndef KELVANE_CLOSE_BOX_UNDER_DIALOG_H
#define KELVANE_CLOSE_BOX_UNDER_DIALOG_H

class wxWindow;
typedef struct _GtkWindowGroup GtkWindowGroup;

class CloseBoxUnderDialog {
  public:
    // frame: the main window; dialog: the modal dialog (neither owned; both outlive this
    // object).
    CloseBoxUnderDialog(wxWindow* frame, wxWindow* dialog);
    ~CloseBoxUnderDialog();
    CloseBoxUnderDialog(const CloseBoxUnderDialog&) = delete;
    CloseBoxUnderDialog& operator=(const CloseBoxUnderDialog&) = delete;

  private:
    wxWindow* frame_;
    wxWindow* dialog_;
    GtkWindowGroup* group_;
    bool wasEnabled_;
};

#endif
