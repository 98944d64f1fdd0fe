/*
 * The About box adds nothing to its base but the name; the base's hooks stay empty.
 */
#include "shell/about_dialog.h"

bool AboutDialog::Create(wxBitmap* background, wxWindow* parent, int id, const wxString& title,
                         const wxPoint& position, const wxSize& size, long style) {
    return AboutDialogBase::Create(background, parent, id, title, position, size, style);
}
