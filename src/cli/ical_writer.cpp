#include "cli/ical_writer.h"

#include <libical/ical.h>

#include <cctype>
#include <cstdio>
#include <cstring>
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

// A value of type URI that no reader could take for more than one line or property: a
// scheme, a colon and nothing but the printable ASCII that RFC 3986 allows.
bool IsOneUri(const std::string& text) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    for (unsigned char c : text) {
        if (c <= 0x20 || c >= 0x7F || std::strchr("\"<>\\^`{|}", c) != nullptr) return false;
    }
    return true;
}

// The URL as a URL when it is one; else as text under X-KELVANE-URL, which libical
// escapes, so that a hostile value stays one line of one property.
void AddUrl(icalcomponent* component, const std::string& url) {
    if (url.empty()) return;
    if (IsOneUri(url)) {
        icalcomponent_add_property(component, icalproperty_new_url(url.c_str()));
        return;
    }
    icalproperty* text = icalproperty_new_x(url.c_str());
    icalproperty_set_x_name(text, "X-KELVANE-URL");
    icalcomponent_add_property(component, text);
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
    AddUrl(c, entry.url);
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
