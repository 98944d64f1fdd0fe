/*
 * One person of the device's address book: eight display texts, then every labelled value
 * (phone numbers, mail addresses, ...) in the person's own order. A label may repeat (two
 * "Mobile" numbers), so the pairs are a list, not a map.
 */
#ifndef KELVANE_CONTACT_H
#define KELVANE_CONTACT_H

#include <wx/string.h>

#include <utility>
#include <vector>

#include "base/vq_base.h"

class Contact : public VqBase {
  public:
    typedef std::pair<wxString, wxString> Property;  // (label, value)

    ~Contact() override;

    wxString name;
    wxString organization;
    wxString department;
    wxString note;
    wxString birthday;
    wxString jobTitle;
    wxString nickName;
    wxString creationDate;
    std::vector<Property> properties;  // never with an empty label
};

#endif
