#include "cli/list_command.h"

#include <nlohmann/json.hpp>

#include "cli/backup_catalogue.h"
#include "cli/record_schema.h"

namespace {

std::string Text(const char* field) {
    return field != nullptr ? field : "";
}

// The model as the backup list shows it: the product's name, else its model identifier.
std::string Model(const BackupDevice* b) {
    const std::string name = Text(b->productName);
    return name.empty() ? Text(b->productType) : name;
}

std::string OrDash(const std::string& text) {
    return text.empty() ? "-" : text;
}

// Tabs and line breaks in a device's name would break the line into more fields.
std::string OneField(std::string text) {
    for (char& c : text) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return OrDash(text);
}

}  // namespace

nlohmann::ordered_json ListCommand::Describe(const BackupDevice* b) {
    return {{"deviceName", Text(b->deviceName)},
            {"model", Model(b)},
            {"productType", Text(b->productType)},
            {"productVersion", Text(b->productVersion)},
            {"lastBackupDate", Text(b->lastBackupDate)},
            {"serialNumber", Text(b->serialNumber)},
            {"uniqueIdentifier", Text(b->uniqueIdentifier)},
            {"protected", b->isEncrypted != 0},
            {"path", Text(b->backupPath)}};
}

ListCommand::ListCommand(const BackupCatalogue& catalogue, bool json)
    : catalogue_(catalogue), json_(json) {}

ExitStatus ListCommand::Run(std::ostream& out) const {
    const std::vector<BackupDevice*>& backups = catalogue_.backups();
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (size_t i = 0; i < backups.size(); ++i) {
        const BackupDevice* b = backups[i];
        if (json_) {
            nlohmann::ordered_json entry = {{"index", i + 1}};
            entry.update(Describe(b));
            entry["schema"] = RecordSchema::kVersion;
            array.push_back(entry);
            continue;
        }
        out << (i + 1) << '\t' << OneField(Text(b->deviceName)) << '\t' << OneField(Model(b))
            << '\t' << OneField(Text(b->productVersion)) << '\t'
            << OneField(Text(b->lastBackupDate)) << '\t'
            << (b->isEncrypted != 0 ? "protected" : "not protected") << '\t' << Text(b->backupPath)
            << '\n';
    }
    if (json_)
        out << array.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    return kExitDone;
}
