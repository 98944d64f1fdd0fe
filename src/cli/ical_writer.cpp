#include "cli/ical_writer.h"

#include <libical/ical.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
typedef std::unique_ptr<icalcomponent, ComponentFree> ComponentPtr;

enum DateKind { kStart, kEnd, kDue, kCompleted };

// The parts of "YYYY-MM-DD", "YYYY-MM-DDThh:mm:ss" or "YYYY-MM-DDThh:mm:ssZ"; false for any
// other text.
bool ParseIso(const std::string& text, icaltimetype* time, bool* utc) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (text.size() == 10 && std::sscanf(text.c_str(), "%4d-%2d-%2d", &year, &month, &day) == 3) {
        *time = icaltime_null_date();
        time->year = year;
        time->month = month;
        time->day = day;
        *utc = false;
        return true;
    }
    if ((text.size() != 19 && text.size() != 20) ||
        std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &year, &month, &day, &hour, &minute,
                    &second) != 6)
        return false;
    *utc = text.size() == 20;
    if (*utc && text[19] != 'Z') return false;
    *time = icaltime_null_time();
    time->year = year;
    time->month = month;
    time->day = day;
    time->hour = hour;
    time->minute = minute;
    time->second = second;
    return true;
}

icalproperty* DateProperty(int kind, icaltimetype time) {
    switch (kind) {
        case kStart:
            return icalproperty_new_dtstart(time);
        case kEnd:
            return icalproperty_new_dtend(time);
        case kDue:
            return icalproperty_new_due(time);
        default:
            return icalproperty_new_completed(time);
    }
}

icaltimezone* BuiltinZone(const std::string& name) {
    return name.empty() || name[0] == '_' ? nullptr
                                          : icaltimezone_get_builtin_timezone(name.c_str());
}

// The URL as a URL when it is one; else as text under X-KELVANE-URL, which libical
// escapes, so that a hostile value stays one line of one property.
// A property of our own with a text value; none for an empty text.
void AddExtension(icalcomponent* component, const char* name, const std::string& text) {
    if (text.empty()) return;
    icalproperty* property = icalproperty_new_x(text.c_str());
    icalproperty_set_x_name(property, name);
    icalcomponent_add_property(component, property);
}

void AddUrl(icalcomponent* component, const std::string& url) {
    if (url.empty()) return;
    if (IcalWriter::IsOneUri(url)) {
        icalcomponent_add_property(component, icalproperty_new_url(url.c_str()));
        return;
    }
    AddExtension(component, "X-KELVANE-URL", url);
}

void AddText(icalcomponent* component, icalproperty* (*make)(const char*),
             const std::string& text) {
    if (!text.empty()) icalcomponent_add_property(component, make(text.c_str()));
}

void Put(std::ostream& out, icalcomponent* component) {
    char* text = icalcomponent_as_ical_string_r(component);
    if (text != nullptr) {
        out << text;
        std::free(text);
    }
}

}  // namespace

IcalWriter::IcalWriter(std::ostream& out) : out_(out) {}

bool IcalWriter::IsOneUri(const std::string& text) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 ||
        !std::isalpha(static_cast<unsigned char>(text[0])))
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

void IcalWriter::WriteZoneOnce(const std::string& zone) {
    if (zonesWritten_.insert(zone).second) Put(out_, icaltimezone_get_component(BuiltinZone(zone)));
}

void IcalWriter::AddDate(icalcomponent* component, int kind, const std::string& iso,
                         const std::string& zone) {
    icaltimetype time;
    bool utc = false;
    if (!ParseIso(iso, &time, &utc)) return;
    icaltimezone* local = utc && kind != kCompleted ? BuiltinZone(zone) : nullptr;
    if (utc && local == nullptr) {
        // RFC 5545 has COMPLETED in UTC; so is any instant whose zone libical lacks.
        time.zone = icaltimezone_get_utc_timezone();
        icalcomponent_add_property(component, DateProperty(kind, time));
        return;
    }
    if (local == nullptr) {
        // An all-day day (VALUE=DATE) or a floating wall-clock time: no zone at all.
        icalproperty* property = DateProperty(kind, time);
        if (time.is_date)
            icalproperty_add_parameter(property, icalparameter_new_value(ICAL_VALUE_DATE));
        icalcomponent_add_property(component, property);
        return;
    }
    WriteZoneOnce(zone);
    icaltimezone_convert_time(&time, icaltimezone_get_utc_timezone(), local);
    time.zone = nullptr;
    icalproperty* property = DateProperty(kind, time);
    icalproperty_add_parameter(property, icalparameter_new_tzid(icaltimezone_get_tzid(local)));
    icalcomponent_add_property(component, property);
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
    if (todo) {
        AddDate(c, kDue, entry.start, entry.timeZone);
        if (entry.completed) AddDate(c, kCompleted, entry.end, entry.timeZone);
        icalcomponent_add_property(
            c, icalproperty_new_status(entry.completed ? ICAL_STATUS_COMPLETED
                                                       : ICAL_STATUS_NEEDSACTION));
    } else {
        AddDate(c, kStart, entry.start, entry.timeZone);
        AddDate(c, kEnd, entry.end, entry.timeZone);
    }
    AddExtension(c, "X-KELVANE-DELETED-FROM", entry.deletedFrom);
    AddExtension(c, "X-KELVANE-DELETED-DATE", entry.deletedDate);
    Put(out_, c);
}
