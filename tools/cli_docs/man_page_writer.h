/*
 * kelvane-cli(1) in roff (man macros): the synopsis of every command, the description and
 * the option texts exactly as --help gives them, the kinds and the formats, then the
 * sections --help has no room for (exit status, environment, files, examples), taken from
 * an include file in help2man's form: "[SECTION]" lines, each followed by its roff text.
 */
#ifndef KELVANE_MAN_PAGE_WRITER_H
#define KELVANE_MAN_PAGE_WRITER_H

#include <ostream>
#include <string>

#include "command_line_model.h"

class ManPageWriter {
  public:
    // date: the page's date (the release's, so the page is the same on every build).
    ManPageWriter(const CommandLineModel& model, std::string version, std::string date);

    void Write(const std::string& include, std::ostream& out) const;

    // Text made safe for roff: backslashes and hyphens escaped, a leading "." or "'"
    // guarded.
    static std::string Escape(const std::string& text);

  private:
    void WriteSynopsis(std::ostream& out) const;
    void WriteCommand(const Command& command, const std::string& path, std::ostream& out) const;
    static void WriteParagraphs(const std::string& text, std::ostream& out);
    static void WriteOption(const CommandOption& option, std::ostream& out);
    static std::string Usage(const Command& command, const std::string& path);
    static void WriteInclude(const std::string& include, std::ostream& out);

    const CommandLineModel& model_;
    std::string version_;
    std::string date_;
};

#endif
