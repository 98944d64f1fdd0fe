#include "cli/vcard_writer.h"

namespace {

const size_t kMaxOctets = 75;

bool IsContinuationByte(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

}  // namespace

VcardWriter::VcardWriter(std::ostream& out) : out_(out) {}

std::string VcardWriter::EscapeValue(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case ',':
                escaped += "\\,";
                break;
            case ';':
                escaped += "\\;";
                break;
            case '\r':
                // CRLF is one line break.
                if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
                escaped += "\\n";
                break;
            case '\n':
                escaped += "\\n";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string VcardWriter::ParameterValue(const std::string& text) {
    std::string value;
    bool quote = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '^') {
            value += "^^";
        } else if (c == '"') {
            value += "^'";
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            value += "^n";
        } else {
            quote = quote || c == ':' || c == ';' || c == ',';
            value += c;
        }
    }
    return quote ? "\"" + value + "\"" : value;
}

std::string VcardWriter::Fold(const std::string& line) {
    std::string folded;
    size_t start = 0;
    size_t limit = kMaxOctets;
    while (line.size() - start > limit) {
        size_t cut = start + limit;
        while (cut > start && IsContinuationByte(static_cast<unsigned char>(line[cut]))) --cut;
        // Bytes that are not UTF-8 at all are cut where the limit falls.
        if (cut == start) cut = start + limit;
        folded.append(line, start, cut - start);
        folded += "\r\n ";
        start = cut;
        // The blank that opens a continuation counts towards its 75 octets.
        limit = kMaxOctets - 1;
    }
    folded.append(line, start, std::string::npos);
    folded += "\r\n";
    return folded;
}

void VcardWriter::Line(const std::string& line) {
    out_ << Fold(line);
}

void VcardWriter::Begin() {
    Line("BEGIN:VCARD");
    Line("VERSION:4.0");
}

void VcardWriter::Property(const std::string& name, const Parameters& parameters,
                           const std::string& value) {
    std::string line = name;
    for (const auto& parameter : parameters) {
        line += ";" + parameter.first + "=" + ParameterValue(parameter.second);
    }
    Line(line + ":" + EscapeValue(value));
}

void VcardWriter::StructuredProperty(const std::string& name, const Parameters& parameters,
                                     const std::vector<std::string>& components) {
    std::string line = name;
    for (const auto& parameter : parameters) {
        line += ";" + parameter.first + "=" + ParameterValue(parameter.second);
    }
    line += ":";
    for (size_t i = 0; i < components.size(); ++i) {
        if (i > 0) line += ";";
        line += EscapeValue(components[i]);
    }
    Line(line);
}

void VcardWriter::End() {
    Line("END:VCARD");
}
