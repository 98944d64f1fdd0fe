#include "cli/recover_db_command.h"

#include <cstdio>
#include <iostream>

#include "base/quarn_handles.h"
#include "cli/csv_writer.h"
#include "cli/json_list_writer.h"
#include "cli/stdio_stream_buffer.h"
#include "export/temp_output_file.h"
#include "service/service.h"

namespace {

ExitStatus Fail(ExitStatus status, const std::string& message) {
    std::cerr << "kelvane-cli: " << message << '\n';
    return status;
}

std::string StringOf(plist_t node) {
    char* text = nullptr;
    if (node != nullptr && plist_get_node_type(node) == PLIST_STRING)
        plist_get_string_val(node, &text);
    std::string result = text == nullptr ? "" : text;
    free(text);
    return result;
}

uint64_t UintOf(plist_t node) {
    uint64_t value = 0;
    if (node != nullptr && plist_get_node_type(node) == PLIST_UINT)
        plist_get_uint_val(node, &value);
    return value;
}

std::string Hex(plist_t node) {
    char* data = nullptr;
    uint64_t size = 0;
    plist_get_data_val(node, &data, &size);
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size_t(size) * 2);
    for (uint64_t i = 0; i < size; ++i) {
        const unsigned char byte = static_cast<unsigned char>(data[i]);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    free(data);
    return hex;
}

// A value node with the type the library gave it: integers come as unsigned nodes holding
// their two's complement.
nlohmann::ordered_json JsonValue(plist_t value, const std::string& type) {
    if (type == "integer") return int64_t(UintOf(value));
    if (type == "real") {
        double real = 0;
        plist_get_real_val(value, &real);
        return real;
    }
    if (type == "text") return StringOf(value);
    if (type == "blob") return nlohmann::ordered_json{{"blob", Hex(value)}};
    return nullptr;
}

std::string CsvValue(plist_t value, const std::string& type) {
    if (type == "integer") return std::to_string(int64_t(UintOf(value)));
    if (type == "real") {
        double real = 0;
        plist_get_real_val(value, &real);
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", real);
        return text;
    }
    if (type == "text") return StringOf(value);
    if (type == "blob") return Hex(value);
    return std::string();
}

template <class Each>
void ForEachValue(plist_t record, Each each) {
    plist_t values = plist_dict_get_item(record, "values");
    plist_t types = plist_dict_get_item(record, "types");
    const uint32_t count = values == nullptr ? 0 : plist_array_get_size(values);
    for (uint32_t i = 0; i < count; ++i) {
        each(plist_array_get_item(values, i), StringOf(plist_array_get_item(types, i)));
    }
}

}  // namespace

RecoverDbCommand::RecoverDbCommand(std::string file, std::string format, std::string table,
                                   std::string output)
    : file_(std::move(file)),
      format_(std::move(format)),
      table_(std::move(table)),
      output_(std::move(output)) {}

nlohmann::ordered_json RecoverDbCommand::JsonRecord(plist_t record) {
    nlohmann::ordered_json object;
    object["table"] = StringOf(plist_dict_get_item(record, "table"));
    plist_t rowid = plist_dict_get_item(record, "rowid");
    object["rowid"] = rowid == nullptr ? nlohmann::ordered_json(nullptr)
                                       : nlohmann::ordered_json(int64_t(UintOf(rowid)));
    nlohmann::ordered_json values = nlohmann::ordered_json::array();
    ForEachValue(record, [&values](plist_t value, const std::string& type) {
        values.push_back(JsonValue(value, type));
    });
    object["values"] = std::move(values);
    object["source"] = StringOf(plist_dict_get_item(record, "source"));
    object["page"] = UintOf(plist_dict_get_item(record, "page"));
    return object;
}

std::vector<std::string> RecoverDbCommand::CsvFields(plist_t record) {
    plist_t rowid = plist_dict_get_item(record, "rowid");
    std::vector<std::string> fields{
        StringOf(plist_dict_get_item(record, "table")),
        rowid == nullptr ? std::string() : std::to_string(int64_t(UintOf(rowid))),
        StringOf(plist_dict_get_item(record, "source")),
        std::to_string(UintOf(plist_dict_get_item(record, "page")))};
    ForEachValue(record, [&fields](plist_t value, const std::string& type) {
        fields.push_back(CsvValue(value, type));
    });
    return fields;
}

void RecoverDbCommand::Write(plist_t list, std::ostream& out) const {
    const uint32_t count = plist_array_get_size(list);
    const bool json = format_ == "json";
    JsonListWriter writer(out);
    CsvWriter csv(out);
    if (json) writer.Begin();
    for (uint32_t i = 0; i < count; ++i) {
        plist_t record = plist_array_get_item(list, i);
        if (!table_.empty() && StringOf(plist_dict_get_item(record, "table")) != table_) continue;
        if (json) {
            writer.Element(JsonRecord(record));
        } else {
            csv.WriteRow(CsvFields(record));
        }
    }
    if (json) writer.End();
}

ExitStatus RecoverDbCommand::Run(std::ostream& out) const {
    if (format_ != "json" && format_ != "csv")
        return Fail(kExitUsage,
                    "no format " + format_ + " for recover-db; the formats are json and csv");
    DataRecoveryService* service = CreateDataRecoveryService();
    if (service == nullptr || service->RecoverDatabaseRecords == nullptr) {
        FreeiDeviceBackupService(service);
        return Fail(kExitFailures, "this library cannot recover database records");
    }
    PlistPtr list(service->RecoverDatabaseRecords(file_.c_str()));
    FreeiDeviceBackupService(service);
    if (!list) return Fail(kExitNotFound, file_ + " is not a readable SQLite database");
    if (output_.empty()) {
        Write(list.get(), out);
        out.flush();
        return out ? kExitDone : Fail(kExitFailures, "the output could not be written");
    }
    TempOutputFile file(output_);
    if (!file.Open()) return Fail(kExitFailures, "cannot create " + output_);
    {
        StdioStreamBuffer buffer(file.Stream());
        std::ostream stream(&buffer);
        Write(list.get(), stream);
        stream.flush();
        if (!buffer.ok()) return Fail(kExitFailures, "cannot write " + output_);
    }
    if (!file.Commit()) return Fail(kExitFailures, "cannot write " + output_);
    return kExitDone;
}
