/*
 * The zone the JSON and CSV outputs give dates in, and the texts they give. The library
 * hands every date over as ISO 8601 that no zone changes (see service.h): an instant in
 * UTC becomes the same instant with the chosen zone's offset at that instant
 * ("2024-11-10T16:20:00+01:00"; "...Z" with --utc), which stays exact in the hour repeated
 * when clocks go back; the day of an all-day item and the wall-clock time of a floating
 * one pass unchanged, since they belong to no zone.
 */
#ifndef KELVANE_DATE_ZONE_H
#define KELVANE_DATE_ZONE_H

#include <string>

class DateZone {
  public:
    // utc: --utc; zone: --tz ZONE, "" for the user's own (TZ).
    DateZone(bool utc, std::string zone);

    // Makes a named zone the process's own (before any library call, while no other thread
    // reads the zone); false when the time-zone database has no such zone.
    bool Apply() const;

    // The output text of a library ISO text; a text of another form passes unchanged.
    std::string Text(const std::string& iso) const;

    bool utc() const { return utc_; }

  private:
    bool utc_;
    std::string zone_;
};

#endif
