// Install directory, per-user folder and the paths built from them.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "common/app_util.h"
#include "common/platform.h"
#include "common/product_info.h"
#include "common/string_util.h"
#include "picture/picture_copy_option.h"
#include "shell/main_app.h"

namespace {

TEST(AppUtil, RunDirectoryPathRule) {
    const struct {
        const char* executable;
        const char* folder;
    } cases[] = {
        {"/Applications/X.app/Contents/MacOS/X", "/Applications/X.app/Contents/MacOS"},
        {"/usr/bin/kelvane", "/usr/bin"},
        {"C:\\Program Files\\Kelvane\\kelvane.exe", "C:/Program Files/Kelvane"},
        {"kelvane", ""},
        {"/kelvane", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppUtil::getAppRunDirectory(c.executable), c.folder) << c.executable;
    }
}

TEST(AppUtil, InstallDirectoryIsTheExecutablesFolder) {
    EXPECT_EQ(AppUtil::getInstallDirectory(), KELVANE_STAGE_DIR);
    EXPECT_EQ(GetProductOptionFile(), KELVANE_STAGE_DIR "/option.cfg");
    EXPECT_EQ(GetFaceFilePath(), KELVANE_STAGE_DIR "/Themes/face.xml");
    EXPECT_EQ(GetThemeArchivePath(), KELVANE_STAGE_DIR "/Themes/default.zip");
}

// The files beside the executable win (the build tree); an installed bin/ finds them in
// ../share/kelvane; with neither the executable's folder is kept.
TEST(AppUtil, InstallDirectoryBesideOrInShareKelvane) {
    char pattern[] = "/tmp/kelvane_tree_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    auto run = [](const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0); };
    run("mkdir -p '" + root + "/usr/bin' '" + root + "/usr/share/kelvane' '" + root +
        "/build/bin'");
    run("touch '" + root + "/usr/share/kelvane/option.cfg' '" + root + "/build/bin/option.cfg'");
    const wxString base = StringUtil::FromUtf8(root);
    EXPECT_EQ(AppUtil::getInstallDirectory(base + "/usr/bin"), base + "/usr/share/kelvane");
    EXPECT_EQ(AppUtil::getInstallDirectory(base + "/build/bin"), base + "/build/bin");
    EXPECT_EQ(AppUtil::getInstallDirectory(base + "/usr"), base + "/usr");
    // Beside wins over share/kelvane when both hold the files.
    run("touch '" + root + "/usr/bin/option.cfg'");
    EXPECT_EQ(AppUtil::getInstallDirectory(base + "/usr/bin"), base + "/usr/bin");
    std::system(("rm -rf '" + root + "'").c_str());
}

// Runs InitUserDataFolder with a given environment and restores both afterwards.
class PerUserFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SaveVariable("XDG_DATA_HOME", &savedData_, &hadData_);
        SaveVariable("HOME", &savedHome_, &hadHome_);
        savedFolder_ = kAppSupportDir;
        char pattern[] = "/tmp/kelvane_home_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        RestoreVariable("XDG_DATA_HOME", savedData_, hadData_);
        RestoreVariable("HOME", savedHome_, hadHome_);
        kAppSupportDir = savedFolder_;
        std::system(("rm -rf '" + root_ + "'").c_str());
    }

    static void SaveVariable(const char* name, std::string* value, bool* present) {
        const char* current = std::getenv(name);
        *present = current != nullptr;
        *value = current != nullptr ? current : "";
    }
    static void RestoreVariable(const char* name, const std::string& value, bool present) {
        if (present) {
            setenv(name, value.c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    static bool IsFolder(const std::string& path) {
        struct stat info;
        return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }

    std::string root_;
    std::string savedData_, savedHome_;
    bool hadData_ = false, hadHome_ = false;
    wxString savedFolder_;
};

TEST_F(PerUserFolderTest, XdgDataHomeWithParentsCreated) {
    const std::string data = root_ + "/deep/data";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    InitUserDataFolder();
    EXPECT_EQ(kAppSupportDir, data + "/com.tarvix.kelvane");
    EXPECT_TRUE(IsFolder(data + "/com.tarvix.kelvane"));
    EXPECT_EQ(GetProductWorkingDir(), kAppSupportDir);
    EXPECT_EQ(GetLanguageFilePath(), kAppSupportDir + "/language.txt");
}

TEST_F(PerUserFolderTest, HomeLocalShareWhenXdgIsUnsetOrRelative) {
    setenv("HOME", root_.c_str(), 1);
    for (bool relative : {false, true}) {
        if (relative) {
            setenv("XDG_DATA_HOME", "relative/data", 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        InitUserDataFolder();
        EXPECT_EQ(kAppSupportDir, root_ + "/.local/share/com.tarvix.kelvane");
        EXPECT_TRUE(IsFolder(root_ + "/.local/share/com.tarvix.kelvane"));
    }
}

TEST_F(PerUserFolderTest, UncreatableFolderLeavesNoFolderAndNoFileNames) {
    // Nothing can be made under /proc, not even by the super-user.
    setenv("XDG_DATA_HOME", "/proc/kelvane-test", 1);
    kAppSupportDir.clear();
    InitUserDataFolder();
    EXPECT_TRUE(kAppSupportDir.empty());
    EXPECT_FALSE(IsFolder("/proc/kelvane-test/com.tarvix.kelvane"));
    // The files kept there get no name rather than one at the root.
    EXPECT_TRUE(GetLanguageFilePath().empty());
    EXPECT_TRUE(PictureCopyOption::FilePath().empty());
}

TEST(Platform, ExecutablePathIsAbsolute) {
    const wxString path = Platform::ExecutablePath();
    EXPECT_TRUE(path.StartsWith("/"));
    EXPECT_TRUE(path.EndsWith("/kelvane_tests"));
}

}  // namespace
