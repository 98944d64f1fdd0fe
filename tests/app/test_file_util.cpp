// FileUtil: free numbered names for copies (on a real temporary folder) and display sizes.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "common/file_util.h"

namespace {

class FreeNameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kelvane_names_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

    std::string Touch(const std::string& name) {
        const std::string path = folder_ + "/" + name;
        FilePtr file(FileUtil::WXfopen(path.c_str(), "wb"));
        EXPECT_TRUE(file != nullptr) << path;
        return path;
    }

    std::string folder_;
};

TEST_F(FreeNameTest, NumbersTheFirstFreeVariant) {
    const std::string path = Touch("IMG_0001.JPG");
    Touch("IMG_0001(1).JPG");
    EXPECT_EQ(FileUtil::GetNewFileName(path.c_str()), folder_ + "/IMG_0001(2).JPG");
}

TEST_F(FreeNameTest, NamesThatStayUnchanged) {
    const std::string missing = folder_ + "/missing.png";
    EXPECT_EQ(FileUtil::GetNewFileName(missing.c_str()), missing);
    EXPECT_EQ(FileUtil::GetNewFileName(nullptr), "");
}

TEST_F(FreeNameTest, NameWithoutExtensionIsNumberedAtItsEnd) {
    const std::string noDot = Touch("README");
    EXPECT_EQ(FileUtil::GetNewFileName(noDot.c_str()), folder_ + "/README(1)");
    Touch("README(1)");
    EXPECT_EQ(FileUtil::GetNewFileName(noDot.c_str()), folder_ + "/README(2)");
}

TEST_F(FreeNameTest, DotFileKeepsItsWholeNameAsExtension) {
    const std::string path = Touch(".profile");
    EXPECT_EQ(FileUtil::GetNewFileName(path.c_str()), folder_ + "/(1).profile");
}

TEST_F(FreeNameTest, BackslashIsTheFolderSeparatorWhenPresent) {
    // A Windows-style name created as one file in the folder: the part after "\" is the
    // name, so the number goes before its extension.
    const std::string path = Touch("a\\b.txt");
    EXPECT_EQ(FileUtil::GetNewFileName(path.c_str()), folder_ + "/a\\b(1).txt");
}

TEST_F(FreeNameTest, DanglingLinkTakesTheName) {
    const std::string path = Touch("song.m4a");
    ASSERT_EQ(symlink("/nonexistent/target", (folder_ + "/song(1).m4a").c_str()), 0);
    EXPECT_EQ(FileUtil::GetNewFileName(path.c_str()), folder_ + "/song(2).m4a");
}

TEST_F(FreeNameTest, AllVariantsTakenGivesThePathBack) {
    const std::string path = Touch("x.dat");
    for (int n = 1; n <= 999; ++n) {
        Touch("x(" + std::to_string(n) + ").dat");
    }
    EXPECT_EQ(FileUtil::GetNewFileName(path.c_str()), path);
}

TEST(FormatSize, ThresholdsAndRounding) {
    const struct {
        unsigned long long bytes;
        const char* text;
    } cases[] = {
        {0, "0.0 B"},
        {1023, "1023.0 B"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {1048575, "1024.0 KB"},
        {1048576, "1.0 MB"},
        {1073741823, "1024.0 MB"},
        {1073741824, "1.0 GB"},
        {5ULL << 40, "5120.0 GB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileUtil::ZLGetFormatSizeFromBytes(c.bytes), c.text) << c.bytes;
    }
}

TEST(WXfopen, NullArgumentsGiveNoFile) {
    EXPECT_EQ(FileUtil::WXfopen(nullptr, "rb"), nullptr);
    EXPECT_EQ(FileUtil::WXfopen("/tmp", nullptr), nullptr);
    EXPECT_EQ(FileUtil::WXfopen("/nonexistent/folder/file", "rb"), nullptr);
}

}  // namespace
