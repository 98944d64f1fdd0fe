/*
 * One conversation of the device's messages: who it is with ("phone", and "another" for the
 * other party's name or a group's name), a group's members, and its messages in the order
 * the library lists them.
 */
#ifndef KELVANE_SMS_H
#define KELVANE_SMS_H

#include <wx/string.h>

#include <memory>
#include <utility>
#include <vector>

#include "base/vq_base.h"
#include "bridge/message.h"

class Sms : public VqBase {
  public:
    ~Sms() override;

    wxString id;
    wxString phone;
    wxString another;
    bool group = false;
    std::vector<std::pair<wxString, wxString>> members;  // phone, name
    std::vector<std::unique_ptr<Message>> messages;      // owned, never null
};

#endif
