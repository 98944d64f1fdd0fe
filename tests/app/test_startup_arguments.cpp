// The arguments answered before any window exists.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "shell/startup_arguments.h"

namespace {

std::string Answer(std::vector<std::string> arguments, bool* answered) {
    arguments.insert(arguments.begin(), "kelvane");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(&argument[0]);
    std::ostringstream out;
    *answered = StartupArguments::Answer(static_cast<int>(argv.size()), argv.data(), out);
    return out.str();
}

TEST(StartupArguments, HelpAndVersionAnswerEverythingElseStartsTheWindow) {
    const struct {
        std::vector<std::string> arguments;
        const char* starts;  // what the output begins with; null: the window starts
    } cases[] = {
        {{"--help"}, "Usage: kelvane "},
        {{"-h"}, "Usage: kelvane "},
        {{"/backups", "--version"}, "kelvane " KELVANE_VERSION "\n"},
        {{"-V", "--help"}, "kelvane "},
        {{}, nullptr},
        {{"/backups"}, nullptr},
        {{"--", "--help"}, nullptr},
        {{"--helpful"}, nullptr},
    };
    for (const auto& c : cases) {
        bool answered = false;
        const std::string out = Answer(c.arguments, &answered);
        const std::string line = c.arguments.empty() ? "" : c.arguments.front();
        EXPECT_EQ(answered, c.starts != nullptr) << line;
        if (c.starts != nullptr) {
            EXPECT_EQ(out.rfind(c.starts, 0), 0u) << line << ": " << out;
        } else {
            EXPECT_TRUE(out.empty()) << line;
        }
    }
}

}  // namespace
