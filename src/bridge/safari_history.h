/*
 * One visited page or bookmark of the device's browser; type tells the two apart in the
 * library's own words.
 */
#ifndef KELVANE_SAFARI_HISTORY_H
#define KELVANE_SAFARI_HISTORY_H

#include <wx/string.h>

#include "base/vq_base.h"

class SafariHistory : public VqBase {
  public:
    ~SafariHistory() override;

    wxString title;
    wxString type;
    wxString url;
};

#endif
