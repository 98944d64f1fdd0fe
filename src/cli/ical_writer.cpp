#include "cli/ical_writer.h"

#include <libical/ical.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
typedef std::unique_ptr<icalcomponent, ComponentFree> ComponentPtr;

// The instant of a local-time text, or false when the text is no such time.
bool ParseLocal(const std::string& text, struct tm* out) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute,
                    &second) != 6) {
        return false;
    }
    *out = tm();
    out->tm_year = year - 1900;
    out->tm_mon = month - 1;
    out->tm_mday = day;
    out->tm_hour = hour;
    out->tm_min = minute;
    out->tm_sec = second;
    out->tm_isdst = -1;
    return true;
}

// The text's time in UTC, or its calendar date for an all-day entry; null time when the
// text is empty or unreadable.
icaltimetype TimeOf(const std::string& text, bool allDay) {
    struct tm local;
    if (!ParseLocal(text, &local)) return icaltime_null_time();
    if (allDay) {
        icaltimetype date = icaltime_null_date();
        date.year = local.tm_year + 1900;
        date.month = local.tm_mon + 1;
        date.day = local.tm_mday;
        return date;
    }
    const time_t instant = mktime(&local);
    return icaltime_from_timet_with_zone(instant, 0, icaltimezone_get_utc_timezone());
}

void AddText(icalcomponent* component, icalproperty* (*make)(const char*),
             const std::string& text) {
    if (!text.empty()) icalcomponent_add_property(component, make(text.c_str()));
}

}  // namespace

IcalWriter::IcalWriter(std::ostream& out) : out_(out) {}

void IcalWriter::Begin() {
    out_ << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tarvix//Kelvane for iOS//EN\r\n";
}

void IcalWriter::End() {
    out_ << "END:VCALENDAR\r\n";
}

void IcalWriter::Event(const Entry& entry) {
    Write(false, entry);
}

void IcalWriter::Todo(const Entry& entry) {
    Write(true, entry);
}

void IcalWriter::Write(bool todo, const Entry& entry) {
    ComponentPtr component(icalcomponent_new(todo ? ICAL_VTODO_COMPONENT : ICAL_VEVENT_COMPONENT));
    icalcomponent* c = component.get();
    icalcomponent_add_property(c, icalproperty_new_uid(entry.uid.c_str()));
    icalcomponent_add_property(
        c,
        icalproperty_new_dtstamp(icaltime_current_time_with_zone(icaltimezone_get_utc_timezone())));
    AddText(c, icalproperty_new_summary, entry.title);
    AddText(c, icalproperty_new_location, entry.location);
    AddText(c, icalproperty_new_description, entry.description);
    AddText(c, icalproperty_new_url, entry.url);
    const icaltimetype start = TimeOf(entry.start, entry.allDay);
    if (!icaltime_is_null_time(start))
        icalcomponent_add_property(c, icalproperty_new_dtstart(start));
    const icaltimetype end = TimeOf(entry.end, entry.allDay);
    if (!todo && !icaltime_is_null_time(end)) {
        icalcomponent_add_property(c, icalproperty_new_dtend(end));
    }
    if (todo) {
        icalcomponent_add_property(
            c, icalproperty_new_status(entry.completed ? ICAL_STATUS_COMPLETED
                                                       : ICAL_STATUS_NEEDSACTION));
    }
    if (!entry.timeZone.empty()) {
        icalproperty* zone = icalproperty_new_x(entry.timeZone.c_str());
        icalproperty_set_x_name(zone, "X-KELVANE-TIME-ZONE");
        icalcomponent_add_property(c, zone);
    }
    char* text = icalcomponent_as_ical_string_r(c);
    if (text != nullptr) {
        out_ << text;
        std::free(text);
    }
}
