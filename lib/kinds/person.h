/*
 * One address-book entry as the contacts extractor keeps it: the person's texts and the
 * labelled values of its multi-value rows, in reading order. A person has a handful of
 * values; an address book a few thousand persons.
 */
#ifndef QUARN_PERSON_H
#define QUARN_PERSON_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/vq_base.h"

class Person : public VqBase {
  public:
    using Property = std::pair<std::string, std::string>;  // (label, value)
    // What the address book says of one property beyond its label and value.
    struct Detail {
        const char* kind = "other";  // "phone", "email", "address", "url", "im", ...
        std::string label;           // as stored ("_$!<Mobile>!$_" or the user's own)
        int32_t group = 0;           // the multi-value row; an address's parts share it
        std::string part;            // an address part's key ("Street", "City"), or ""
    };

    int32_t recordId = 0;
    std::string name;  // first, middle and last name joined by single blanks
    std::string organization;
    std::string department;
    std::string note;
    std::string birthday;  // the stored column text, unconverted
    std::string jobTitle;
    std::string nickName;
    std::string creationDate;     // local "YYYY-MM-DD HH:MM:SS", or empty
    std::string creationDateIso;  // the same instant, "YYYY-MM-DDThh:mm:ssZ", or empty
    std::vector<Property> properties;
    std::vector<Detail> details;  // details[i] belongs to properties[i]
    std::string firstName;
    std::string middleName;
    std::string lastName;
};

#endif
