/*
 * One note of the device's Notes app: its two dates as display texts, title and plain body.
 * A note protected by a password comes locked, without its body.
 */
#ifndef KELVANE_NOTE_H
#define KELVANE_NOTE_H

#include <wx/string.h>

#include "base/vq_base.h"

class Note : public VqBase {
  public:
    ~Note() override;

    wxString createDate;
    wxString modifyDate;
    wxString title;
    wxString body;
    bool locked = false;

    // The text the grid and the report show: the body, or for a locked note a translated
    // word that it is locked.
    wxString Contents() const;
};

#endif
