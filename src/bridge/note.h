/*
 * One note of the device's Notes app: its two dates as display texts, title and plain body.
 */
#ifndef KELVANE_NOTE_H
#define KELVANE_NOTE_H

#include <wx/string.h>

#include "vq_base.h"

class Note : public VqBase {
  public:
    ~Note() override;

    wxString createDate;
    wxString modifyDate;
    wxString title;
    wxString body;
};

#endif
