#include "completion_writer.h"

#include <functional>

namespace {

const char kMadeBy[] =
    "Made by the build from \"kelvane-cli describe-interface\"; change the tool's command "
    "line, not this file.";

std::string Join(const std::vector<std::string>& words, const std::string& separator = " ") {
    std::string joined;
    for (const std::string& word : words) joined += (joined.empty() ? "" : separator) + word;
    return joined;
}

// The name bash and fish take for a value kind.
const char* SlotName(ValueKind kind) {
    switch (kind) {
        case ValueKind::kKind:
            return "kind";
        case ValueKind::kFormat:
            return "format";
        case ValueKind::kFolder:
            return "folder";
        case ValueKind::kFile:
            return "file";
        case ValueKind::kText:
            return "text";
        case ValueKind::kNone:
            break;
    }
    return "";
}

std::vector<std::string> CommandNames(const Command& command) {
    std::vector<std::string> names;
    for (const Command& sub : command.commands) names.push_back(sub.name);
    return names;
}

}  // namespace

CompletionWriter::CompletionWriter(const CommandLineModel& model) : model_(model) {
    std::function<void(const Command&, const std::string&)> add = [&](const Command& command,
                                                                      const std::string& path) {
        entries_.push_back({path, &command});
        for (const Command& sub : command.commands)
            add(sub, path.empty() ? sub.name : path + " " + sub.name);
    };
    add(model_.root, "");
}

std::string CompletionWriter::Brief(const std::string& description) {
    // Asides in parentheses go first: "json (the default; ...), csv (...)" is "json, csv".
    std::string plain;
    int depth = 0;
    for (char c : description) {
        if (c == '(') ++depth;
        if (depth == 0) plain += c;
        if (c == ')' && depth > 0) --depth;
    }
    std::string brief = plain.substr(0, plain.find_first_of(":;\n"));
    const size_t stop = brief.find(". ");
    if (stop != std::string::npos) brief.resize(stop);
    while (!brief.empty() && (brief.back() == ' ' || brief.back() == ',' || brief.back() == '.'))
        brief.pop_back();
    std::string clean;
    for (char c : brief) {
        if (c == '[' || c == ']' || c == '\\' || c == '`' || c == '$') continue;
        if (c == ' ' && !clean.empty() && (clean.back() == ' ')) continue;
        if (c == ',' && !clean.empty() && clean.back() == ' ') clean.pop_back();
        clean += c;
    }
    return clean;
}

std::string CompletionWriter::SingleQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string CompletionWriter::ValueWords(ValueKind kind) const {
    std::vector<std::string> words;
    if (kind == ValueKind::kKind)
        for (const ContentKindName& name : model_.kinds) words.push_back(name.name);
    if (kind == ValueKind::kFormat) words = model_.formats;
    return Join(words);
}

// ---------------------------------------------------------------- bash

void CompletionWriter::WriteBash(std::ostream& out) const {
    const std::string tool = model_.root.name;
    out << "# bash completion for " << tool << ". " << kMadeBy << "\n\n";
    out << "_kelvane_cli()\n{\n";
    out << "    local cur prev words cword split\n";
    out << "    _init_completion -s || return\n\n";
    out << "    local -A commands options values positionals\n";
    for (const Entry& entry : entries_) {
        const std::string key = entry.path.empty() ? tool : tool + " " + entry.path;
        const Command& command = *entry.command;
        out << "    commands[" << SingleQuoted(key)
            << "]=" << SingleQuoted(Join(CommandNames(command))) << "\n";
        std::vector<std::string> names;
        for (const CommandOption& option : command.options) {
            for (const std::string& name : option.names) {
                names.push_back(name);
                if (option.TakesValue())
                    out << "    values[" << SingleQuoted(key + " " + name)
                        << "]=" << SlotName(option.Kind()) << "\n";
            }
        }
        out << "    options[" << SingleQuoted(key) << "]=" << SingleQuoted(Join(names)) << "\n";
        std::vector<std::string> slots;
        for (const CommandOption& positional : command.positionals)
            slots.push_back(std::string(SlotName(positional.Kind())) +
                            (positional.repeatable ? "+" : ""));
        out << "    positionals[" << SingleQuoted(key) << "]=" << SingleQuoted(Join(slots)) << "\n";
    }
    out << "    local kinds=" << SingleQuoted(ValueWords(ValueKind::kKind)) << "\n";
    out << "    local formats=" << SingleQuoted(ValueWords(ValueKind::kFormat)) << "\n";
    out << R"(
    # The command path so far, and how many positional arguments it already has.
    local path=)"
        << tool << R"( position=0 skip=0 i word
    for ((i = 1; i < cword; i++)); do
        word=${words[i]}
        if ((skip)); then
            skip=0
            continue
        fi
        case $word in
            -*=*) ;;
            -*) [[ -n ${values["$path $word"]-} ]] && skip=1 ;;
            *)
                if [[ " ${commands[$path]} " == *" $word "* ]]; then
                    path+=" $word"
                    position=0
                else
                    position=$((position + 1))
                fi
                ;;
        esac
    done

    local what=
    if [[ -n ${values["$path $prev"]-} ]]; then
        what=${values["$path $prev"]}
    elif [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "${options[$path]}" -- "$cur"))
        return
    else
        local -a slots=(${positionals[$path]})
        if ((position < ${#slots[@]})); then
            what=${slots[position]}
        elif ((${#slots[@]})) && [[ ${slots[-1]} == *+ ]]; then
            what=${slots[-1]}
        fi
        what=${what%+}
        if ((position == 0)) && [[ -n ${commands[$path]} ]]; then
            COMPREPLY=($(compgen -W "${commands[$path]}" -- "$cur"))
        fi
    fi
    case $what in
        kind) COMPREPLY+=($(compgen -W "$kinds" -- "$cur")) ;;
        format) COMPREPLY+=($(compgen -W "$formats" -- "$cur")) ;;
        folder) _filedir -d ;;
        file) _filedir ;;
    esac
} &&
    complete -F _kelvane_cli )"
        << tool << "\n";
}

// ---------------------------------------------------------------- zsh

std::string CompletionWriter::ZshFunction(const std::string& path) {
    std::string name = "_kelvane-cli";
    for (char c : path) name += c == ' ' ? '_' : c;
    return path.empty() ? name + "__root" : name.insert(12, "__");
}

std::string CompletionWriter::ZshAction(const CommandOption& option) const {
    switch (option.Kind()) {
        case ValueKind::kKind:
        case ValueKind::kFormat:
            return "(" + ValueWords(option.Kind()) + ")";
        case ValueKind::kFolder:
            return "_files -/";
        case ValueKind::kFile:
            return "_files";
        case ValueKind::kText:
        case ValueKind::kNone:
            break;
    }
    return " ";
}

void CompletionWriter::WriteZshCommand(const Entry& entry, std::ostream& out) const {
    const Command& command = *entry.command;
    const std::string function = ZshFunction(entry.path);
    out << "\n(( $+functions[" << function << "] )) ||\n" << function << "() {\n";
    if (!command.commands.empty())
        out << "    local curcontext=\"$curcontext\" state line\n    typeset -A opt_args\n";
    out << "    _arguments -s -S" << (command.commands.empty() ? "" : " -C");
    for (const CommandOption& option : command.options) {
        const std::string brief = Brief(option.description);
        std::string exclusion = option.repeatable ? "*" : "(" + Join(option.names) + ")";
        for (const std::string& name : option.names) {
            std::string form = name;
            if (option.TakesValue()) form += name.size() == 2 ? "+" : "=";
            std::string one = exclusion + form + "[" + brief + "]";
            if (option.TakesValue()) one += ":" + option.value + ":" + ZshAction(option);
            out << " \\\n        " << SingleQuoted(one);
        }
    }
    int position = 1;
    for (const CommandOption& positional : command.positionals) {
        const std::string where = positional.repeatable ? "*" : std::to_string(position++);
        out << " \\\n        "
            << SingleQuoted(where + ":" + positional.name + ":" + ZshAction(positional));
    }
    if (command.commands.empty()) {
        out << "\n}\n";
        return;
    }
    out << " \\\n        '1: :->command' \\\n        '*:: :->argument' && return\n";
    out << "    case $state in\n        command)\n            local -a commands\n            "
           "commands=(";
    for (const Command& sub : command.commands)
        out << "\n                " << SingleQuoted(sub.name + ":" + Brief(sub.description));
    out << "\n            )\n            _describe -t commands "
        << SingleQuoted("kelvane-cli command")
        << " commands\n            ;;\n        argument)\n            case $words[1] in\n";
    for (const Command& sub : command.commands) {
        const std::string subPath = entry.path.empty() ? sub.name : entry.path + " " + sub.name;
        out << "                " << sub.name << ") " << ZshFunction(subPath) << " ;;\n";
    }
    out << "            esac\n            ;;\n    esac\n}\n";
}

void CompletionWriter::WriteZsh(std::ostream& out) const {
    out << "#compdef " << model_.root.name << "\n# zsh completion for " << model_.root.name << ". "
        << kMadeBy << "\n";
    for (const Entry& entry : entries_) WriteZshCommand(entry, out);
    out << "\n" << ZshFunction("") << " \"$@\"\n";
}

// ---------------------------------------------------------------- fish

std::string CompletionWriter::FishCondition(const std::string& path, const Command& command) {
    std::string condition;
    if (path.empty()) {
        condition = "__fish_use_subcommand";
    } else {
        size_t start = 0;
        while (start <= path.size()) {
            const size_t end = path.find(' ', start);
            const std::string word =
                path.substr(start, end == std::string::npos ? end : end - start);
            condition += (condition.empty() ? "" : "; and ") +
                         std::string("__fish_seen_subcommand_from ") + word;
            if (end == std::string::npos) break;
            start = end + 1;
        }
        if (!command.commands.empty())
            condition += "; and not __fish_seen_subcommand_from " + Join(CommandNames(command));
    }
    return condition;
}

void CompletionWriter::WriteFish(std::ostream& out) const {
    const std::string tool = model_.root.name;
    out << "# fish completion for " << tool << ". " << kMadeBy << "\n\n";
    out << "complete -c " << tool << " -f\n";
    const std::string folders = "(__fish_complete_directories (commandline -ct))";
    for (const Entry& entry : entries_) {
        const Command& command = *entry.command;
        const std::string start =
            "complete -c " + tool + " -n " + SingleQuoted(FishCondition(entry.path, command));
        out << "\n";
        for (const Command& sub : command.commands)
            out << start << " -a " << SingleQuoted(sub.name) << " -d "
                << SingleQuoted(Brief(sub.description)) << "\n";
        for (const CommandOption& option : command.options) {
            out << start;
            for (const std::string& name : option.names)
                out << (name.size() == 2 ? " -s " + name.substr(1) : " -l " + name.substr(2));
            switch (option.Kind()) {
                case ValueKind::kKind:
                case ValueKind::kFormat:
                    out << " -x -a " << SingleQuoted(ValueWords(option.Kind()));
                    break;
                case ValueKind::kFolder:
                    out << " -x -a " << SingleQuoted(folders);
                    break;
                case ValueKind::kFile:
                    out << " -r -F";
                    break;
                case ValueKind::kText:
                    out << " -x";
                    break;
                case ValueKind::kNone:
                    break;
            }
            out << " -d " << SingleQuoted(Brief(option.description)) << "\n";
        }
        for (const CommandOption& positional : command.positionals) {
            const ValueKind kind = positional.Kind();
            if (kind == ValueKind::kKind || kind == ValueKind::kFormat)
                out << start << " -a " << SingleQuoted(ValueWords(kind)) << " -d "
                    << positional.name << "\n";
            else if (kind == ValueKind::kFolder)
                out << start << " -a " << SingleQuoted(folders) << "\n";
            else if (kind == ValueKind::kFile)
                out << start << " -F\n";
        }
    }
}
