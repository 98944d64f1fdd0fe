// The bundled guide names the program's menu entries, buttons and messages (marked with
// class="ui"); each must be a text the program's sources hold, so a renamed or removed
// entry fails here instead of leaving the guide stale.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every string literal's text in the program's window sources, one after another.
std::string ProgramTexts() {
    std::string all;
    for (const auto& entry :
         fs::recursive_directory_iterator(fs::path(KELVANE_SOURCE_DIR) / "src")) {
        if (entry.path().extension() == ".cpp") all += Read(entry.path());
    }
    // Literals split over lines ("a " "b") read as one text.
    return std::regex_replace(all, std::regex("\"\\s*\\n\\s*\""), "");
}

std::vector<std::string> GuideNames(const std::string& guide) {
    std::vector<std::string> names;
    const std::regex marked("<(b|q) class=\"ui\">([^<]*)</\\1>");
    for (std::sregex_iterator it(guide.begin(), guide.end(), marked), end; it != end; ++it) {
        // A name may run over a line break of the page.
        names.push_back(std::regex_replace((*it)[2].str(), std::regex("\\s+"), " "));
    }
    return names;
}

}  // namespace

TEST(UserGuide, NamesOnlyTextsTheProgramHas) {
    const std::string guide = Read(fs::path(KELVANE_SOURCE_DIR) / "resources/Help/index.html");
    const std::vector<std::string> names = GuideNames(guide);
    ASSERT_GT(names.size(), 20u);
    const std::string program = ProgramTexts();
    for (const std::string& name : names) {
        // A message is named by its start: the program's literal begins with it.
        EXPECT_NE(program.find("\"" + name), std::string::npos) << name;
    }
}

TEST(UserGuide, TheCheckCatchesANameTheProgramLacks) {
    const std::string program = ProgramTexts();
    for (const std::string& name : GuideNames(
             "<b class=\"ui\">Turn Encryption Off</b><q class=\"ui\">cannot be scanned</q>")) {
        EXPECT_EQ(program.find("\"" + name), std::string::npos) << name;
    }
}
