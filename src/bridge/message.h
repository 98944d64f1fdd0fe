/*
 * One message of a conversation; type is the library's direction/kind number (0 when the
 * list carries none).
 */
#ifndef KELVANE_MESSAGE_H
#define KELVANE_MESSAGE_H

#include <wx/string.h>

#include <cstdint>

#include "vq_base.h"

class Message : public VqBase {
  public:
    ~Message() override;

    wxString country;
    wxString service;
    wxString text;
    wxString date;
    uint64_t type = 0;
};

#endif
