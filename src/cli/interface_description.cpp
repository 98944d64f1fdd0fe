#include "cli/interface_description.h"

#include <string>
#include <vector>

#include "bridge/kind_table.h"
#include "cli/content_list_dumper.h"

namespace {

bool IsHidden(const CLI::App* command) {
    return command->get_group().empty();
}

}  // namespace

nlohmann::ordered_json InterfaceDescription::Describe(const CLI::App& app) {
    nlohmann::ordered_json description = DescribeCommand(app);
    nlohmann::ordered_json kinds = nlohmann::ordered_json::array();
    for (const KindDescriptor& kind : KindTable::All())
        kinds.push_back({{"name", kind.commandName}, {"label", kind.label}});
    description["kinds"] = kinds;
    description["formats"] = ContentListDumper::FormatNames();
    return description;
}

nlohmann::ordered_json InterfaceDescription::DescribeCommand(const CLI::App& command) {
    nlohmann::ordered_json description;
    description["name"] = command.get_name();
    description["description"] = command.get_description();
    description["footer"] = command.get_footer();
    nlohmann::ordered_json options = nlohmann::ordered_json::array();
    nlohmann::ordered_json positionals = nlohmann::ordered_json::array();
    for (const CLI::Option* option : command.get_options()) {
        if (option->get_group().empty()) continue;
        const bool positional = option->get_positional() && !option->nonpositional();
        (positional ? positionals : options).push_back(DescribeOption(*option));
    }
    description["options"] = options;
    description["positionals"] = positionals;
    nlohmann::ordered_json commands = nlohmann::ordered_json::array();
    for (const CLI::App* sub :
         command.get_subcommands([](const CLI::App* c) { return !IsHidden(c); }))
        commands.push_back(DescribeCommand(*sub));
    description["commands"] = commands;
    return description;
}

nlohmann::ordered_json InterfaceDescription::DescribeOption(const CLI::Option& option) {
    nlohmann::ordered_json description;
    nlohmann::ordered_json names = nlohmann::ordered_json::array();
    for (const std::string& name : option.get_snames()) names.push_back("-" + name);
    for (const std::string& name : option.get_lnames()) names.push_back("--" + name);
    description["names"] = names;
    description["name"] = option.get_name();
    const bool takesValue = option.get_type_size_max() > 0;
    description["value"] = takesValue ? option.get_type_name() : std::string();
    description["description"] = option.get_description();
    description["required"] = option.get_required();
    description["repeatable"] = takesValue && option.get_items_expected_max() > 1;
    return description;
}
