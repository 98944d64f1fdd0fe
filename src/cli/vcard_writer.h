/*
 * vCard 4.0 cards (RFC 6350), one after the other on a stream. Values are escaped (backslash,
 * comma, semicolon and line breaks, the last as "\n"); parameter values that need it are
 * quoted, with RFC 6868's caret escapes for quotes and line breaks; every content line ends
 * in CRLF and is folded so that no line exceeds 75 octets, never inside a UTF-8 character.
 */
#ifndef KELVANE_VCARD_WRITER_H
#define KELVANE_VCARD_WRITER_H

#include <ostream>
#include <string>
#include <utility>
#include <vector>

class VcardWriter {
  public:
    typedef std::vector<std::pair<std::string, std::string>> Parameters;  // (name, value)

    // out: not owned; must outlive the writer.
    explicit VcardWriter(std::ostream& out);

    // BEGIN:VCARD and VERSION:4.0.
    void Begin();
    // One property. value is escaped here; a structured value (ORG, N) is given as its
    // components, each escaped on its own and joined with ";".
    void Property(const std::string& name, const Parameters& parameters, const std::string& value);
    void StructuredProperty(const std::string& name, const Parameters& parameters,
                            const std::vector<std::string>& components);
    // END:VCARD.
    void End();

    static std::string EscapeValue(const std::string& text);
    static std::string ParameterValue(const std::string& text);
    // The line cut into CRLF-ended pieces of at most 75 octets, continuations starting with
    // one blank.
    static std::string Fold(const std::string& line);

  private:
    void Line(const std::string& line);

    std::ostream& out_;
};

#endif
