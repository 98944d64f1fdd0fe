/*
 * kelvane-cli's command line as the tool describes it ("kelvane-cli describe-interface"):
 * the commands with their options and positional arguments, the kinds and the formats.
 * The manual page and the completions are written from this model only.
 */
#ifndef KELVANE_COMMAND_LINE_MODEL_H
#define KELVANE_COMMAND_LINE_MODEL_H

#include <string>
#include <vector>

// What a value of an option or a positional argument is, for completion.
enum class ValueKind { kNone, kKind, kFormat, kFolder, kFile, kText };

struct CommandOption {
    std::vector<std::string> names;  // "-o", "--output"; empty for a positional argument
    std::string name;                // "--output", or the positional's name ("BACKUP")
    std::string value;               // the value's type name ("FILE"); empty for a flag
    std::string description;
    bool required = false;
    bool repeatable = false;

    bool TakesValue() const { return !value.empty(); }
    // What the value is (a positional's name, an option's type name): KIND and FORMAT
    // their words, DIR, FOLDER and BACKUP folders, FILE and PATH files, anything else text.
    ValueKind Kind() const;
};

struct Command {
    std::string name;
    std::string description;
    std::string footer;
    std::vector<CommandOption> options;
    std::vector<CommandOption> positionals;
    std::vector<Command> commands;
};

struct ContentKindName {
    std::string name;
    std::string label;
};

struct CommandLineModel {
    Command root;
    std::vector<ContentKindName> kinds;
    std::vector<std::string> formats;

    // Reads the description document; false with a reason when it is not one.
    static bool Read(const std::string& text, CommandLineModel* model, std::string* error);
};

#endif
