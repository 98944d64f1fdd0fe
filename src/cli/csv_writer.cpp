#include "cli/csv_writer.h"

CsvWriter::CsvWriter(std::ostream& out, bool raw) : out_(out), raw_(raw) {}

bool CsvWriter::ReadsAsFormula(const std::string& text) {
    return !text.empty() && std::string("=+-@\t\r").find(text.front()) != std::string::npos;
}

std::string CsvWriter::Field(const std::string& cell, bool raw) {
    const std::string text = !raw && ReadsAsFormula(cell) ? "'" + cell : cell;
    const bool quote = text.find_first_of(",\"\r\n") != std::string::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote) return text;
    std::string field = "\"";
    for (char c : text) {
        if (c == '"') field += '"';
        field += c;
    }
    field += '"';
    return field;
}

void CsvWriter::WriteRow(const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out_ << ',';
        out_ << Field(fields[i], raw_);
    }
    out_ << "\r\n";
}
