/*
 * The zone the window and the reports show their times in (the user's own, as the display
 * texts are local time), said once where times are shown: "Times in Europe/Berlin
 * (UTC+01:00, daylight saving time UTC+02:00)". The zone's name is the one TZ gives, else
 * the one /etc/localtime links to, else /etc/timezone's; its offsets are those of this
 * year's standard and daylight saving time.
 */
#ifndef KELVANE_ZONE_TEXT_H
#define KELVANE_ZONE_TEXT_H

#include <wx/string.h>

#include <ctime>
#include <string>

class ZoneText {
  public:
    ZoneText() = delete;

    // The sentence, translated.
    static wxString Said();
    // The zone's name ("Europe/Berlin"); the abbreviation of its standard time when no name
    // can be found.
    static std::string Name();
    // The offset at `at` as "+01:00" ("+00:00" for UTC, "-07:00", "+05:30").
    static std::string Offset(time_t at);
};

#endif
