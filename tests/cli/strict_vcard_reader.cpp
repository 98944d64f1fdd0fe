#include "strict_vcard_reader.h"

namespace {

bool ValidUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t extra = c < 0x80             ? 0
                             : (c & 0xE0) == 0xC0 ? 1
                             : (c & 0xF0) == 0xE0 ? 2
                             : (c & 0xF8) == 0xF0 ? 3
                                                  : 99;
        if (extra == 99 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += extra + 1;
    }
    return true;
}

bool Unescape(const std::string& raw, std::vector<std::string>* components, std::string* error) {
    components->assign(1, std::string());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == ';') {
            components->emplace_back();
        } else if (raw[i] == ',') {
            *error = "unescaped comma in a value";
            return false;
        } else if (raw[i] == '\\') {
            if (i + 1 >= raw.size()) {
                *error = "backslash at the end of a value";
                return false;
            }
            const char next = raw[++i];
            if (next == 'n' || next == 'N') {
                components->back() += '\n';
            } else if (next == '\\' || next == ',' || next == ';') {
                components->back() += next;
            } else {
                *error = std::string("unknown escape \\") + next;
                return false;
            }
        } else {
            components->back() += raw[i];
        }
    }
    return true;
}

}  // namespace

std::string StrictVcardReader::Property::value() const {
    std::string joined;
    for (size_t i = 0; i < components.size(); ++i) joined += (i > 0 ? ";" : "") + components[i];
    return joined;
}

bool StrictVcardReader::ParseLine(const std::string& line, Property* property, std::string* error) {
    size_t i = 0;
    while (i < line.size() && line[i] != ';' && line[i] != ':') property->name += line[i++];
    while (i < line.size() && line[i] == ';') {
        ++i;
        std::string name;
        while (i < line.size() && line[i] != '=') name += line[i++];
        if (i >= line.size()) {
            *error = "parameter without a value";
            return false;
        }
        ++i;
        std::string value;
        const bool quoted = i < line.size() && line[i] == '"';
        if (quoted) ++i;
        while (i < line.size() && (quoted ? line[i] != '"' : (line[i] != ';' && line[i] != ':'))) {
            if (line[i] == '^' && i + 1 < line.size()) {
                const char next = line[++i];
                value += next == 'n' ? '\n' : next == '\'' ? '"' : next;
                ++i;
                continue;
            }
            value += line[i++];
        }
        if (quoted) {
            if (i >= line.size()) {
                *error = "unclosed parameter quote";
                return false;
            }
            ++i;
        }
        property->parameters.emplace_back(name, value);
    }
    if (i >= line.size() || line[i] != ':') {
        *error = "no value in line: " + line;
        return false;
    }
    return Unescape(line.substr(i + 1), &property->components, error);
}

bool StrictVcardReader::Read(const std::string& text, std::vector<Card>* cards,
                             std::string* error) {
    cards->clear();
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            *error = "the text does not end in CRLF";
            return false;
        }
        const std::string piece = text.substr(start, end - start);
        if (piece.find('\n') != std::string::npos || piece.find('\r') != std::string::npos) {
            *error = "a bare line break";
            return false;
        }
        if (piece.size() > 75) {
            *error = "a line of more than 75 octets";
            return false;
        }
        if (!ValidUtf8(piece)) {
            *error = "a fold split a UTF-8 character, or the text is not UTF-8";
            return false;
        }
        if (!piece.empty() && piece[0] == ' ') {
            if (lines.empty()) {
                *error = "a continuation with nothing before it";
                return false;
            }
            lines.back() += piece.substr(1);
        } else {
            lines.push_back(piece);
        }
        start = end + 2;
    }
    Card card;
    bool open = false;
    for (const std::string& line : lines) {
        if (line == "BEGIN:VCARD") {
            if (open) {
                *error = "BEGIN inside a card";
                return false;
            }
            open = true;
            card.clear();
            continue;
        }
        if (!open) {
            *error = "a line outside a card";
            return false;
        }
        if (line == "END:VCARD") {
            if (card.empty() || card.front().name != "VERSION" || card.front().value() != "4.0") {
                *error = "a card without VERSION:4.0 first";
                return false;
            }
            cards->push_back(card);
            open = false;
            continue;
        }
        Property property;
        if (!ParseLine(line, &property, error)) return false;
        card.push_back(property);
    }
    if (open) {
        *error = "a card without END";
        return false;
    }
    return true;
}
