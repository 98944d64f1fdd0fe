/*
 * The conversions every message reader shares: stored dates to display texts, addresses to
 * the form conversations are keyed and looked up by, and stored texts to what is shown.
 */
#ifndef QUARN_MESSAGE_FIELDS_H
#define QUARN_MESSAGE_FIELDS_H

#include <cstdint>
#include <string>

class MessageFields {
  public:
    MessageFields() = delete;

    // Seconds since 2001, or nanoseconds (newer devices) for any value beyond the year
    // 5000 in seconds, as a local "YYYY-MM-DD HH:MM:SS".
    static std::string Date2001(int64_t stamp);
    // The same from a column's text (NULL gives 0).
    static std::string Date2001(const char* text);

    // The address without "-" and without white space of the C library's class.
    static std::string PhoneOf(const std::string& address);

    // The text of a message as stored, attachment placeholders removed; NULL gives "".
    static std::string Text(const char* text);
};

#endif
