/*
 * The tool's command line described as data: every command, its options and positional
 * arguments with their help texts, the kinds of the kind table and the dump formats, as one
 * JSON document. The build makes the manual page and the shell completions from it, so
 * they follow the same CLI11 definitions that --help prints and cannot drift from them.
 * Hidden commands (those without a help group) are left out.
 */
#ifndef KELVANE_INTERFACE_DESCRIPTION_H
#define KELVANE_INTERFACE_DESCRIPTION_H

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

class InterfaceDescription {
  public:
    InterfaceDescription() = delete;

    static nlohmann::ordered_json Describe(const CLI::App& app);

  private:
    static nlohmann::ordered_json DescribeCommand(const CLI::App& command);
    static nlohmann::ordered_json DescribeOption(const CLI::Option& option);
};

#endif
