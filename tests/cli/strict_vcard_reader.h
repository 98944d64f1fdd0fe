/*
 * A strict vCard 4.0 reader for the tests: CRLF line ends only, no line longer than 75
 * octets, folded lines joined (CRLF + one blank), every card BEGIN:VCARD, VERSION:4.0 first,
 * END:VCARD last, values unescaped (\\ \, \; \n) with any other backslash sequence an
 * error, parameter values unquoted with RFC 6868 caret escapes, and UTF-8 never split by a
 * fold. Structured values keep their unescaped components.
 */
#ifndef KELVANE_STRICT_VCARD_READER_H
#define KELVANE_STRICT_VCARD_READER_H

#include <map>
#include <string>
#include <utility>
#include <vector>

class StrictVcardReader {
  public:
    struct Property {
        std::string name;
        std::vector<std::pair<std::string, std::string>> parameters;
        std::vector<std::string> components;  // the value split at unescaped ";"
        std::string value() const;            // the components joined with ";"
    };
    typedef std::vector<Property> Card;

    static bool Read(const std::string& text, std::vector<Card>* cards, std::string* error);

  private:
    static bool ParseLine(const std::string& line, Property* property, std::string* error);
};

#endif
