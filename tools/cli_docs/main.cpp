/*
 * Writes kelvane-cli's manual page and its bash, zsh and fish completions from the tool's
 * own description of its command line, so that they follow --help.
 *
 * Usage: cli_docs <description.json> <version> <date> <manual include> <manual folder>
 *        <completion folder>
 * writes kelvane-cli.1 into the first folder, kelvane-cli (bash), _kelvane-cli (zsh) and
 * kelvane-cli.fish into the second.
 */
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "command_line_model.h"
#include "completion_writer.h"
#include "man_page_writer.h"

namespace {

bool ReadFile(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    *text = buffer.str();
    return static_cast<bool>(in);
}

template <typename Writer>
bool WriteFile(const std::string& path, Writer write) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    write(out);
    out.close();
    if (!out) std::cerr << "cli_docs: cannot write " << path << "\n";
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::cerr << "usage: cli_docs <description.json> <version> <date> <manual include> "
                     "<manual folder> <completion folder>\n";
        return 1;
    }
    std::string description, include, error;
    if (!ReadFile(argv[1], &description) || !ReadFile(argv[4], &include)) {
        std::cerr << "cli_docs: cannot read " << argv[1] << " or " << argv[4] << "\n";
        return 1;
    }
    CommandLineModel model;
    if (!CommandLineModel::Read(description, &model, &error)) {
        std::cerr << "cli_docs: " << argv[1] << ": " << error << "\n";
        return 1;
    }
    const std::string manualFolder = argv[5];
    const std::string folder = argv[6];
    const std::string tool = model.root.name;
    const ManPageWriter manual(model, argv[2], argv[3]);
    const CompletionWriter completion(model);
    const bool written =
        WriteFile(manualFolder + "/" + tool + ".1",
                  [&](std::ostream& out) { manual.Write(include, out); }) &&
        WriteFile(folder + "/" + tool, [&](std::ostream& out) { completion.WriteBash(out); }) &&
        WriteFile(folder + "/_" + tool, [&](std::ostream& out) { completion.WriteZsh(out); }) &&
        WriteFile(folder + "/" + tool + ".fish",
                  [&](std::ostream& out) { completion.WriteFish(out); });
    return written ? 0 : 1;
}
