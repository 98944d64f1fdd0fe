#include "strict_csv_reader.h"

bool StrictCsvReader::Read(const std::string& text, std::vector<Row>* rows, std::string* error) {
    rows->clear();
    size_t i = 0;
    Row row;
    while (i < text.size()) {
        std::string field;
        if (text[i] == '"') {
            ++i;
            for (;;) {
                if (i >= text.size()) {
                    *error = "unclosed quote";
                    return false;
                }
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
        } else {
            while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
                if (text[i] == '"') {
                    *error = "quote inside an unquoted field at byte " + std::to_string(i);
                    return false;
                }
                field += text[i++];
            }
        }
        row.push_back(field);
        if (i < text.size() && text[i] == ',') {
            ++i;
            continue;
        }
        if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') {
            i += 2;
            rows->push_back(row);
            row.clear();
            continue;
        }
        *error = "a record does not end in CRLF at byte " + std::to_string(i);
        return false;
    }
    if (!row.empty()) {
        *error = "the last record has no CRLF";
        return false;
    }
    return true;
}
