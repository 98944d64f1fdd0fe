/*
 * An iCalendar stream (RFC 5545) built with libical: one VCALENDAR whose VEVENTs (calendar
 * events) or VTODOs (reminders) are written one by one as they come, so a calendar of any
 * size costs one component of memory. Dates arrive as the library's local-time texts
 * ("YYYY-MM-DD HH:MM:SS") and are written in UTC, or as plain dates for all-day events.
 */
#ifndef KELVANE_ICAL_WRITER_H
#define KELVANE_ICAL_WRITER_H

#include <ostream>
#include <string>

class IcalWriter {
  public:
    // The texts of one event or reminder; an empty text leaves its property out.
    struct Entry {
        std::string uid;
        std::string title;
        std::string location;
        std::string description;
        std::string url;
        std::string start;  // local time, "YYYY-MM-DD HH:MM:SS"
        std::string end;
        std::string timeZone;  // the device's zone name, kept as X-KELVANE-TIME-ZONE
        bool allDay = false;
        bool completed = false;  // reminders only
    };

    // out: not owned; must outlive the writer.
    explicit IcalWriter(std::ostream& out);

    // BEGIN:VCALENDAR with its version and product lines.
    void Begin();
    void Event(const Entry& entry);
    void Todo(const Entry& entry);
    // END:VCALENDAR.
    void End();

  private:
    void Write(bool todo, const Entry& entry);

    std::ostream& out_;
};

#endif
