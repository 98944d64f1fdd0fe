/*
 * One message of a conversation as the conversation view and the report show it: texts
 * ready for display (the date already formatted) and the direction.
 */
#ifndef KELVANE_MESSAGE_H
#define KELVANE_MESSAGE_H

#include <wx/string.h>

#include <cstdint>

#include "base/vq_base.h"

class Message : public VqBase {
  public:
    ~Message() override;

    wxString country;
    wxString service;
    wxString text;
    wxString date;
    uint64_t type = 0;  // not 0: sent by the device's owner; 0: received (or unknown)
};

#endif
