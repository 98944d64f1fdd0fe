/*
 * kelvane-cli's completion for bash, zsh and fish: commands, options, the kinds of the kind
 * table after KIND, the dump formats after --format, folders after DIR and BACKUP, files
 * after FILE. Each script is plain data about the command line plus a small fixed driver.
 */
#ifndef KELVANE_COMPLETION_WRITER_H
#define KELVANE_COMPLETION_WRITER_H

#include <ostream>
#include <string>
#include <vector>

#include "command_line_model.h"

class CompletionWriter {
  public:
    explicit CompletionWriter(const CommandLineModel& model);

    void WriteBash(std::ostream& out) const;
    void WriteZsh(std::ostream& out) const;
    void WriteFish(std::ostream& out) const;

  private:
    // Every command with its path of command words ("" for the tool itself, "dump",
    // "a b" for a command b inside a).
    struct Entry {
        std::string path;
        const Command* command;
    };

    // The first clause of a help text, for the one-line descriptions of zsh and fish.
    static std::string Brief(const std::string& description);
    static std::string SingleQuoted(const std::string& text);
    std::string ValueWords(ValueKind kind) const;
    std::string ZshAction(const CommandOption& option) const;
    static std::string ZshFunction(const std::string& path);
    void WriteZshCommand(const Entry& entry, std::ostream& out) const;
    static std::string FishCondition(const std::string& path, const Command& command);

    const CommandLineModel& model_;
    std::vector<Entry> entries_;
};

#endif
