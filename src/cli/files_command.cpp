#include "cli/files_command.h"

#include <iostream>

#include "base/quarn_handles.h"
#include "cli/backup_catalogue.h"
#include "cli/csv_writer.h"
#include "cli/file_selection.h"
#include "cli/json_list_writer.h"
#include "cli/password_source.h"

namespace {

const char* const kKeys[] = {"file_id", "kind", "size", "modified", "protection", "domain", "path"};

ExitStatus Fail(ExitStatus status, const std::string& message) {
    std::cerr << "kelvane-cli: " << message << '\n';
    return status;
}

// A text for one line: control characters, which would break the line, as %XX.
std::string LineSafe(const std::string& text) {
    std::string safe;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            static const char kHex[] = "0123456789ABCDEF";
            safe += '%';
            safe += kHex[byte >> 4];
            safe += kHex[byte & 15];
        } else {
            safe += c;
        }
    }
    return safe;
}

std::vector<std::string> Fields(plist_t record, bool isProtected) {
    std::vector<std::string> fields;
    for (const char* key : kKeys) {
        const std::string name = key;
        if (name == "protection" && !isProtected) continue;
        if (name == "size" || name == "protection") {
            fields.push_back(std::to_string(FileSelection::Number(record, key)));
        } else {
            fields.push_back(FileSelection::Text(record, key));
        }
    }
    return fields;
}

}  // namespace

FilesCommand::FilesCommand(BackupCatalogue& catalogue, const BackupOptions& options,
                           std::string domain, std::vector<std::string> globs, Format format)
    : catalogue_(catalogue),
      options_(options),
      domain_(std::move(domain)),
      globs_(std::move(globs)),
      format_(format) {}

ExitStatus FilesCommand::Run(std::ostream& out) const {
    std::string error;
    BackupDevice* backup = catalogue_.Find(options_.backup, &error);
    if (backup == nullptr) return Fail(kExitNotFound, error);
    DataRecoveryService* service = catalogue_.service();
    if (service->GetBackupFileList == nullptr)
        return Fail(kExitNotFound, "this version of the library cannot list a backup's files");
    const ExitStatus opened = catalogue_.Open(
        backup, PasswordSource(options_.passwordFile, options_.passwordStdin), &error);
    if (opened != kExitDone) return Fail(opened, error);
    PlistPtr list(service->GetBackupFileList(backup));
    if (!list) return Fail(kExitNotFound, "the manifest of this backup cannot be read");

    const FileSelection selection(domain_, globs_);
    const bool isProtected = backup->isEncrypted != 0;
    JsonListWriter json(out);
    CsvWriter csv(out);
    if (format_ == Format::Json) json.Begin();
    if (format_ == Format::Csv) {
        std::vector<std::string> header;
        for (const char* key : kKeys) {
            if (isProtected || std::string(key) != "protection") header.push_back(key);
        }
        csv.WriteRow(header);
    }
    const uint32_t count = plist_array_get_size(list.get());
    for (uint32_t i = 0; i < count; ++i) {
        plist_t record = plist_array_get_item(list.get(), i);
        if (!selection.Selects(record)) continue;
        switch (format_) {
            case Format::Json:
                json.Element(record);
                break;
            case Format::Csv:
                csv.WriteRow(Fields(record, isProtected));
                break;
            case Format::Text: {
                const std::vector<std::string> fields = Fields(record, isProtected);
                for (size_t f = 0; f < fields.size(); ++f)
                    out << (f > 0 ? "\t" : "") << LineSafe(fields[f]);
                out << '\n';
                break;
            }
        }
    }
    if (format_ == Format::Json) json.End();
    out.flush();
    return out ? kExitDone : Fail(kExitFailures, "the output could not be written");
}
