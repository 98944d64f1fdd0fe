#include "command_line_model.h"

#include <nlohmann/json.hpp>

namespace {

CommandOption ReadOption(const nlohmann::json& node) {
    CommandOption option;
    option.names = node.at("names").get<std::vector<std::string>>();
    option.name = node.at("name").get<std::string>();
    option.value = node.at("value").get<std::string>();
    option.description = node.at("description").get<std::string>();
    option.required = node.at("required").get<bool>();
    option.repeatable = node.at("repeatable").get<bool>();
    return option;
}

Command ReadCommand(const nlohmann::json& node) {
    Command command;
    command.name = node.at("name").get<std::string>();
    command.description = node.at("description").get<std::string>();
    command.footer = node.value("footer", std::string());
    for (const nlohmann::json& option : node.at("options"))
        command.options.push_back(ReadOption(option));
    for (const nlohmann::json& option : node.at("positionals"))
        command.positionals.push_back(ReadOption(option));
    for (const nlohmann::json& sub : node.at("commands"))
        command.commands.push_back(ReadCommand(sub));
    return command;
}

}  // namespace

ValueKind CommandOption::Kind() const {
    // A positional is known by its name, an option by its value's type name.
    const std::string& what = names.empty() ? name : value;
    if (what == "KIND") return ValueKind::kKind;
    if (what == "FORMAT") return ValueKind::kFormat;
    if (what == "DIR" || what == "FOLDER" || what == "BACKUP") return ValueKind::kFolder;
    if (what == "FILE" || what == "PATH") return ValueKind::kFile;
    return TakesValue() ? ValueKind::kText : ValueKind::kNone;
}

bool CommandLineModel::Read(const std::string& text, CommandLineModel* model, std::string* error) {
    try {
        const nlohmann::json document = nlohmann::json::parse(text);
        model->root = ReadCommand(document);
        model->kinds.clear();
        for (const nlohmann::json& kind : document.at("kinds"))
            model->kinds.push_back(
                {kind.at("name").get<std::string>(), kind.at("label").get<std::string>()});
        model->formats = document.at("formats").get<std::vector<std::string>>();
        return true;
    } catch (const nlohmann::json::exception& e) {
        *error = e.what();
        return false;
    }
}
