/*
 * The About box: the contents of AboutDialogBase in the system's own dialog frame. It
 * keeps every skin hook of the base empty (no skinned title, no painted background, no
 * dragging, no window shape).
 */
#ifndef KELVANE_ABOUT_DIALOG_H
#define KELVANE_ABOUT_DIALOG_H

#include "shell/about_dialog_base.h"

class AboutDialog : public AboutDialogBase {
  public:
    bool Create(wxBitmap* background, wxWindow* parent, int id, const wxString& title,
                const wxPoint& position, const wxSize& size, long style) override;
};

#endif
