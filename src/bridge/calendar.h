/*
 * One calendar event or reminder (both kinds share this record); all values are display
 * texts, including the all-day flag and the status.
 */
#ifndef KELVANE_CALENDAR_H
#define KELVANE_CALENDAR_H

#include <wx/string.h>

#include "base/vq_base.h"

class Calendar : public VqBase {
  public:
    ~Calendar() override;

    wxString title;
    wxString location;
    wxString description;
    wxString url;
    wxString startDate;
    wxString endDate;
    wxString area;
    wxString allDay;
    wxString status;
};

#endif
