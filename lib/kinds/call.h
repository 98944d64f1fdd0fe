/*
 * One call record as the call-history extractor keeps it: eight display texts, empty
 * where the database had nothing.
 */
#ifndef QUARN_CALL_H
#define QUARN_CALL_H

#include <string>

#include "base/vq_base.h"

class Call : public VqBase {
  public:
    std::string name;  // as stored with the call, or as found in the address book
    std::string address;
    std::string date;       // local "YYYY-MM-DD HH:MM:SS"
    long long instant = 0;  // the same date in seconds since 1970
    // "Incoming", "Outgoing", "Missed" (incoming, no seconds) or "Unknown"
    std::string type;
    std::string duration;  // "HH:MM:SS", hours not wrapped at 24
    std::string country_code;
    std::string network_code;  // network code, or the service provider of newer stores
    std::string location;
};

#endif
