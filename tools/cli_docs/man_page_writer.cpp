#include "man_page_writer.h"

#include <cctype>
#include <sstream>

ManPageWriter::ManPageWriter(const CommandLineModel& model, std::string version, std::string date)
    : model_(model), version_(std::move(version)), date_(std::move(date)) {}

std::string ManPageWriter::Escape(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        if (c == '\\')
            escaped += "\\e";
        else if (c == '-')
            escaped += "\\-";
        else
            escaped += c;
    }
    if (!escaped.empty() && (escaped[0] == '.' || escaped[0] == '\'')) escaped.insert(0, "\\&");
    return escaped;
}

void ManPageWriter::Write(const std::string& include, std::ostream& out) const {
    const Command& root = model_.root;
    std::string upper = root.name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    out << ".\\\" Made by the build from " << root.name
        << " describe-interface; edit the tool's command line or the include file instead.\n";
    out << ".TH \"" << upper << "\" \"1\" \"" << date_ << "\" \"" << root.name << " " << version_
        << "\" \"User Commands\"\n";
    // The name line: the description up to its first colon or full stop, lower-cased.
    std::string summary = root.description.substr(0, root.description.find_first_of(":.\n"));
    if (!summary.empty())
        summary[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(summary[0])));
    out << ".SH NAME\n" << Escape(root.name) << " \\- " << Escape(summary) << "\n";
    WriteSynopsis(out);
    out << ".SH DESCRIPTION\n";
    WriteParagraphs(root.description, out);
    if (!root.footer.empty()) WriteParagraphs(root.footer, out);
    out << ".SH OPTIONS\n";
    for (const CommandOption& option : root.options) WriteOption(option, out);
    out << ".SH COMMANDS\n";
    for (const Command& command : root.commands) WriteCommand(command, root.name, out);
    out << ".SH KINDS\nThe content kinds that KIND names:\n";
    for (const ContentKindName& kind : model_.kinds)
        out << ".TP\n.B " << Escape(kind.name) << "\n" << Escape(kind.label) << "\n";
    out << ".SH FORMATS\nThe formats that \\fB\\-\\-format\\fR names:";
    for (size_t i = 0; i < model_.formats.size(); ++i)
        out << (i == 0 ? " " : ", ") << "\\fB" << Escape(model_.formats[i]) << "\\fR";
    out << ".\n";
    WriteInclude(include, out);
}

void ManPageWriter::WriteSynopsis(std::ostream& out) const {
    out << ".SH SYNOPSIS\n";
    bool first = true;
    for (const Command& command : model_.root.commands) {
        if (!first) out << ".br\n";
        first = false;
        out << Escape(Usage(command, model_.root.name)) << "\n";
    }
    out << ".br\n" << Escape(model_.root.name) << " [\\fICOMMAND\\fR] \\-\\-help\n";
    out << ".br\n" << Escape(model_.root.name) << " \\-\\-version\n";
}

std::string ManPageWriter::Usage(const Command& command, const std::string& path) {
    std::string usage = path + " " + command.name;
    if (!command.commands.empty()) usage += " COMMAND";
    usage += " [OPTIONS]";
    for (const CommandOption& option : command.options)
        if (option.required) usage += " " + option.names.back() + " " + option.value;
    for (const CommandOption& positional : command.positionals) {
        std::string word = positional.name + (positional.repeatable ? "..." : "");
        usage += positional.required ? " " + word : " [" + word + "]";
    }
    return usage;
}

void ManPageWriter::WriteCommand(const Command& command, const std::string& path,
                                 std::ostream& out) const {
    out << ".SS \"" << Escape(path + " " + command.name) << "\"\n";
    WriteParagraphs(command.description, out);
    out << ".PP\nUsage: " << Escape(Usage(command, path)) << "\n";
    for (const CommandOption& positional : command.positionals) WriteOption(positional, out);
    for (const CommandOption& option : command.options) WriteOption(option, out);
    if (!command.footer.empty()) WriteParagraphs(command.footer, out);
    for (const Command& sub : command.commands) WriteCommand(sub, path + " " + command.name, out);
}

void ManPageWriter::WriteParagraphs(const std::string& text, std::ostream& out) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        out << ".PP\n" << Escape(line) << "\n";
    }
}

void ManPageWriter::WriteOption(const CommandOption& option, std::ostream& out) {
    out << ".TP\n";
    if (option.names.empty()) {
        out << "\\fB" << Escape(option.name) << "\\fR";
    } else {
        for (size_t i = 0; i < option.names.size(); ++i)
            out << (i == 0 ? "" : ", ") << "\\fB" << Escape(option.names[i]) << "\\fR";
        if (option.TakesValue()) out << " \\fI" << Escape(option.value) << "\\fR";
    }
    out << "\n";
    std::istringstream lines(option.description);
    std::string line;
    bool first = true;
    while (std::getline(lines, line)) {
        if (!first) out << ".br\n";
        first = false;
        out << Escape(line) << "\n";
    }
}

void ManPageWriter::WriteInclude(const std::string& include, std::ostream& out) {
    std::istringstream lines(include);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            out << ".SH " << line.substr(1, line.size() - 2) << "\n";
        } else if (!line.empty()) {
            out << line << "\n";
        }
    }
}
