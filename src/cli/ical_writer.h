/*
 * An iCalendar stream (RFC 5545) built with libical: one VCALENDAR whose VEVENTs (calendar
 * events) or VTODOs (reminders) are written one by one as they come, so a calendar of any
 * size costs one component of memory. Dates arrive as the library's ISO 8601 texts: an
 * instant in UTC is written in the item's own zone (TZID, with that zone's VTIMEZONE from
 * libical's built-in zones before the first item that uses it), or in UTC when libical does
 * not know the zone; the day of an all-day item as VALUE=DATE; a floating time without a
 * zone. A reminder's date is its DUE; a completed one carries COMPLETED and STATUS.
 */
#ifndef KELVANE_ICAL_WRITER_H
#define KELVANE_ICAL_WRITER_H

#include <ostream>
#include <set>
#include <string>

struct icalcomponent_impl;

class IcalWriter {
  public:
    // The texts of one event or reminder; an empty text leaves its property out.
    struct Entry {
        std::string uid;
        std::string title;
        std::string location;
        std::string description;
        std::string url;          // written as URL only when it is one URI, else as text
        std::string start;        // ISO 8601 as the library gives it; a reminder's due date
        std::string end;          // an event's end; a reminder's completion
        std::string timeZone;     // the item's zone name ("Europe/Berlin"), may be empty
        bool completed = false;   // reminders only
        std::string deletedFrom;  // a deleted item's origin, as X-KELVANE-DELETED-FROM
        std::string deletedDate;  // its deletion's instant, as X-KELVANE-DELETED-DATE
    };

    // out: not owned; must outlive the writer.
    explicit IcalWriter(std::ostream& out);

    // BEGIN:VCALENDAR with its version and product lines.
    void Begin();
    void Event(const Entry& entry);
    void Todo(const Entry& entry);
    // END:VCALENDAR.
    void End();

    // Whether text is one URI with nothing but the printable ASCII that RFC 3986 allows.
    static bool IsOneUri(const std::string& text);

  private:
    void Write(bool todo, const Entry& entry);
    // Adds the date property (DTSTART, DTEND, DUE, COMPLETED) of an ISO text.
    void AddDate(icalcomponent_impl* component, int kind, const std::string& iso,
                 const std::string& zone);
    // Writes the VTIMEZONE of a built-in zone the first time an item uses it (before the
    // item itself is written).
    void WriteZoneOnce(const std::string& zone);

    std::ostream& out_;
    std::set<std::string> zonesWritten_;
};

#endif
