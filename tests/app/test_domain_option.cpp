// The options file: entries by position, the update address, and damaged files.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <string>

#include "common/app_util.h"
#include "common/domain_option.h"
#include "common/product_info.h"

namespace {

class OptionFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kelvane_opt_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        path_ = folder_ + "/option.cfg";
    }
    void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

    void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    static std::string Entries(int count) {
        std::string entries;
        for (int i = 1; i <= count; ++i) {
            entries += "    <e" + std::to_string(i) + ">value" + std::to_string(i) + "</e" +
                       std::to_string(i) + ">\n";
        }
        return entries;
    }
    static std::string Document(const std::string& entries) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<options>\n  <links>\n" + entries +
               "  </links>\n</options>\n";
    }

    std::string folder_;
    std::string path_;
};

TEST_F(OptionFileTest, SevenEntriesByPosition) {
    Write(Document(Entries(7)));
    DomainOption option(path_);
    EXPECT_TRUE(option.CheckIntegrity());
    EXPECT_TRUE(option.Init());
    EXPECT_EQ(option.GetHelpUrl(), "value1");
    EXPECT_EQ(option.GetSupportUrl(), "value3");
    EXPECT_EQ(option.GetUpdateUrl(), "value5-update.xml");
    EXPECT_EQ(option.GetHomeUrl(), "value6");
}

TEST_F(OptionFileTest, SixEntriesFailYetTheLinksWork) {
    Write(Document(Entries(6)));
    DomainOption option(path_);
    EXPECT_FALSE(option.Init());
    EXPECT_EQ(option.GetHelpUrl(), "value1");
    EXPECT_EQ(option.GetSupportUrl(), "value3");
    EXPECT_EQ(option.GetUpdateUrl(), "value5-update.xml");
    EXPECT_EQ(option.GetHomeUrl(), "value6");
}

TEST_F(OptionFileTest, FewerEntriesLeaveTheRestEmpty) {
    Write(Document(Entries(4)));
    DomainOption option(path_);
    EXPECT_FALSE(option.Init());
    EXPECT_EQ(option.GetSupportUrl(), "value3");
    EXPECT_TRUE(option.GetUpdateUrl().empty());
    EXPECT_TRUE(option.GetHomeUrl().empty());
}

TEST_F(OptionFileTest, CommentTakesAPosition) {
    // Seven intended entries with a comment after the first: every later entry moves one
    // place down and the last one falls off.
    Write(
        Document("    <a>help</a>\n    <!-- note -->\n    <b>x2</b>\n    <c>support</c>\n"
                 "    <d>x4</d>\n    <e>update</e>\n    <f>home</f>\n    <g>x7</g>\n"));
    DomainOption option(path_);
    EXPECT_TRUE(option.Init());
    EXPECT_EQ(option.GetHelpUrl(), "help");
    EXPECT_EQ(option.GetSupportUrl(), "x2");
    EXPECT_EQ(option.GetUpdateUrl(), "x4-update.xml");
    EXPECT_EQ(option.GetHomeUrl(), "update");
}

TEST_F(OptionFileTest, EmptyAndNestedEntriesGiveEmptyValues) {
    Write(Document("<a/><b>x</b><c><inner>deep</inner></c><d/><e>u</e><f>h</f><g/>"));
    DomainOption option(path_);
    EXPECT_TRUE(option.Init());
    EXPECT_TRUE(option.GetHelpUrl().empty());
    EXPECT_TRUE(option.GetSupportUrl().empty());
    EXPECT_EQ(option.GetUpdateUrl(), "u-update.xml");
}

TEST_F(OptionFileTest, DamagedFilesLeaveEverythingEmpty) {
    const char* documents[] = {"", "not xml at all", "<options><links><a>x</a>",
                               "<?xml version=\"1.0\"?>\n<!-- only a comment -->\n", "<options/>"};
    for (const char* text : documents) {
        Write(text);
        DomainOption option(path_);
        EXPECT_FALSE(option.Init()) << text;
        EXPECT_TRUE(option.GetHelpUrl().empty()) << text;
        EXPECT_TRUE(option.GetUpdateUrl().empty()) << text;
    }
    DomainOption missing(folder_ + "/none.cfg");
    EXPECT_FALSE(missing.CheckIntegrity());
    EXPECT_FALSE(missing.Init());
    EXPECT_TRUE(missing.GetHomeUrl().empty());
}

TEST_F(OptionFileTest, SetFilePathRereads) {
    Write(Document(Entries(7)));
    DomainOption option(folder_ + "/none.cfg");
    EXPECT_FALSE(option.Init());
    option.SetFilePath(path_);
    EXPECT_TRUE(option.Init());
    EXPECT_EQ(option.GetHomeUrl(), "value6");
}

TEST(ShippedOptions, AllSevenEntriesWithTheDeploymentAddresses) {
    DomainOption option(GetProductOptionFile());
    ASSERT_TRUE(option.Init());
    for (const wxString& url : {option.GetHelpUrl(), option.GetSupportUrl(), option.GetUpdateUrl(),
                                option.GetHomeUrl()}) {
        EXPECT_TRUE(url.StartsWith("https://kelvane.example/")) << url;
    }
    EXPECT_TRUE(option.GetUpdateUrl().EndsWith("-update.xml"));
}

}  // namespace
