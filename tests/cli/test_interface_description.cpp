// The description of the command line that the manual page and the completions are made
// from: every visible command with its options and positionals, hidden ones left out, the
// kind table's names and the dump formats.

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <set>
#include <string>
#include <vector>

#include "bridge/kind_table.h"
#include "cli/content_list_dumper.h"
#include "cli/interface_description.h"

namespace {

TEST(InterfaceDescription, CommandsOptionsAndPositionalsWithHiddenOnesLeftOut) {
    CLI::App app("The tool.", "tool");
    std::vector<std::string> roots, kinds;
    std::string backup, format, secret;
    bool quiet = false;
    CLI::App* dump = app.add_subcommand("dump", "Write one kind");
    dump->add_option("BACKUP", backup, "The backup")->required();
    dump->add_option("KIND", kinds, "The kinds");
    dump->add_option("--root", roots, "A folder")->type_name("DIR");
    dump->add_option("--format", format, "The format")->type_name("FORMAT");
    dump->add_flag("-q,--quiet", quiet, "Quiet");
    dump->add_option("--secret", secret, "Not shown")->group("");
    app.add_subcommand("hidden", "Not shown")->group("");

    const nlohmann::ordered_json description = InterfaceDescription::Describe(app);
    EXPECT_EQ(description["name"], "tool");
    ASSERT_EQ(description["commands"].size(), 1u);
    const nlohmann::ordered_json& command = description["commands"][0];
    EXPECT_EQ(command["name"], "dump");
    EXPECT_EQ(command["description"], "Write one kind");

    ASSERT_EQ(command["positionals"].size(), 2u);
    EXPECT_EQ(command["positionals"][0]["name"], "BACKUP");
    EXPECT_TRUE(command["positionals"][0]["required"].get<bool>());
    EXPECT_FALSE(command["positionals"][0]["repeatable"].get<bool>());
    EXPECT_EQ(command["positionals"][1]["name"], "KIND");
    EXPECT_TRUE(command["positionals"][1]["repeatable"].get<bool>());

    std::set<std::string> names;
    for (const auto& option : command["options"]) {
        for (const auto& name : option["names"]) names.insert(name.get<std::string>());
        if (option["name"] == "--root") {
            EXPECT_EQ(option["value"], "DIR");
            EXPECT_TRUE(option["repeatable"].get<bool>());
        }
        if (option["name"] == "--quiet") {
            EXPECT_EQ(option["value"], "");
        }
        if (option["name"] == "--format") {
            EXPECT_EQ(option["value"], "FORMAT");
        }
    }
    EXPECT_EQ(names,
              (std::set<std::string>{"-h", "--help", "--root", "--format", "-q", "--quiet"}));
}

TEST(InterfaceDescription, KindsAreTheKindTablesAndEveryFormatParses) {
    CLI::App app("The tool.", "tool");
    const nlohmann::ordered_json description = InterfaceDescription::Describe(app);
    ASSERT_EQ(description["kinds"].size(), static_cast<size_t>(KindTable::kCount));
    for (int i = 0; i < KindTable::kCount; ++i) {
        EXPECT_EQ(description["kinds"][i]["name"], KindTable::All()[i].commandName);
        EXPECT_EQ(description["kinds"][i]["label"], KindTable::All()[i].label);
    }
    const std::vector<std::string> formats = description["formats"].get<std::vector<std::string>>();
    EXPECT_EQ(formats, ContentListDumper::FormatNames());
    std::set<int> distinct;
    for (const std::string& name : formats) {
        ContentListDumper::Format format;
        EXPECT_TRUE(ContentListDumper::ParseFormat(name, &format)) << name;
        distinct.insert(static_cast<int>(format));
    }
    EXPECT_EQ(distinct.size(), formats.size());
}

}  // namespace
