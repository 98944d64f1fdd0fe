#include "export/export_manifest.h"

#include <cstdio>
#include <ctime>

#include "export/hashed_copy.h"
#include "export/temp_output_file.h"

namespace {

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string field = "\"";
    for (char c : text) {
        if (c == '"') field += '"';
        field += c;
    }
    return field + "\"";
}

std::string JsonText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    TempOutputFile file(path);
    if (!file.Open()) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.Stream()) != bytes.size()) return false;
    return file.Commit();
}

}  // namespace

std::string ExportManifest::IsoTime(int64_t seconds) {
    if (seconds <= 0) return std::string();
    const time_t t = static_cast<time_t>(seconds);
    struct tm local;
    if (localtime_r(&t, &local) == nullptr) return std::string();
    const long offset = local.tm_gmtoff;
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return text;
}

int64_t ExportManifest::LocalSeconds(const std::string& text) {
    struct tm local = {};
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d", &local.tm_year, &local.tm_mon,
                    &local.tm_mday, &local.tm_hour, &local.tm_min, &local.tm_sec) != 6) {
        return 0;
    }
    local.tm_year -= 1900;
    local.tm_mon -= 1;
    local.tm_isdst = -1;
    const time_t seconds = mktime(&local);
    return seconds > 0 ? static_cast<int64_t>(seconds) : 0;
}

void ExportManifest::AddCopy(const std::string& name, const char* kind,
                             const BackupFileIndex::File* listed, const std::string& devicePath,
                             int64_t modified, const HashedCopy& copy) {
    Copy entry;
    entry.name = name;
    entry.kind = kind;
    if (listed != nullptr) {
        entry.domain = listed->domain;
        entry.fileId = listed->fileId;
    }
    entry.devicePath = listed != nullptr ? listed->path : devicePath;
    entry.size = copy.size();
    entry.modified = IsoTime(modified);
    entry.sha256 = copy.sha256();
    AddCopy(std::move(entry));
}

void ExportManifest::AddCopy(Copy copy) {
    std::lock_guard<std::mutex> lock(mutex_);
    copies_.push_back(std::move(copy));
}

void ExportManifest::AddReport(Report report) {
    std::lock_guard<std::mutex> lock(mutex_);
    reports_.push_back(std::move(report));
}

size_t ExportManifest::CopyCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return copies_.size();
}

std::string ExportManifest::Csv() const {
    std::string csv = "name,kind,domain,device_path,file_id,size,modified,sha256,records\r\n";
    for (const Copy& c : copies_) {
        csv += CsvField(c.name) + "," + CsvField(c.kind) + "," + CsvField(c.domain) + "," +
               CsvField(c.devicePath) + "," + CsvField(c.fileId) + "," + std::to_string(c.size) +
               "," + c.modified + "," + c.sha256 + ",\r\n";
    }
    for (const Report& r : reports_) {
        csv += CsvField(r.name) + "," + CsvField(r.kind) + ",,,,,,," + std::to_string(r.records) +
               "\r\n";
    }
    return csv;
}

std::string ExportManifest::Json() const {
    std::string json = "{\"files\":[";
    for (size_t i = 0; i < copies_.size(); ++i) {
        const Copy& c = copies_[i];
        json += std::string(i > 0 ? "," : "") + "\n{\"name\":" + JsonText(c.name) +
                ",\"kind\":" + JsonText(c.kind) + ",\"domain\":" + JsonText(c.domain) +
                ",\"device_path\":" + JsonText(c.devicePath) +
                ",\"file_id\":" + JsonText(c.fileId) + ",\"size\":" + std::to_string(c.size) +
                ",\"modified\":" + JsonText(c.modified) + ",\"sha256\":" + JsonText(c.sha256) + "}";
    }
    json += "],\n\"reports\":[";
    for (size_t i = 0; i < reports_.size(); ++i) {
        const Report& r = reports_[i];
        json += std::string(i > 0 ? "," : "") + "\n{\"name\":" + JsonText(r.name) +
                ",\"kind\":" + JsonText(r.kind) + ",\"records\":" + std::to_string(r.records) + "}";
    }
    return json + "]}\n";
}

// Names hold no line break (the export makes them safe), so each line is one file.
std::string ExportManifest::Sums() const {
    std::string sums;
    for (const Copy& c : copies_) sums += c.sha256 + "  " + c.name + "\n";
    return sums;
}

bool ExportManifest::Write(const std::string& folder) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const bool csv = WriteFile(folder + "/manifest.csv", Csv());
    const bool json = WriteFile(folder + "/manifest.json", Json());
    const bool sums = WriteFile(folder + "/manifest.sha256", Sums());
    return csv && json && sums;
}
