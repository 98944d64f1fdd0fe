/*
 * One call of the device's call history as the screens show it and the report writes it.
 * Texts come ready-made from the library (dates and durations already formatted).
 */
#ifndef KELVANE_CALL_HISTORY_H
#define KELVANE_CALL_HISTORY_H

#include <wx/string.h>

#include "base/vq_base.h"

class CallHistory : public VqBase {
  public:
    ~CallHistory() override;

    wxString name;
    wxString address;
    wxString date;
    wxString type;
    wxString duration;
};

#endif
