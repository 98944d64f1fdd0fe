// The stored language: language.txt in the per-user folder and the code mapping.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <wx/intl.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "common/domain_language.h"
#include "common/product_info.h"

namespace {

class StoredLanguageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = kAppSupportDir;
        char pattern[] = "/tmp/kelvane_lang_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        kAppSupportDir = folder_;
        file_ = folder_ + "/language.txt";
    }
    void TearDown() override {
        kAppSupportDir = saved_;
        std::system(("rm -rf '" + folder_ + "'").c_str());
    }
    void Write(const std::string& bytes) { std::ofstream(file_, std::ios::binary) << bytes; }
    std::string Read() {
        std::ifstream in(file_, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }

    wxString saved_;
    std::string folder_;
    std::string file_;
};

TEST_F(StoredLanguageTest, FirstStartStoresEnglish) {
    EXPECT_EQ(DomainLanguage::GetDefaultLanguage(), 58);
    EXPECT_EQ(Read(), "58");
    EXPECT_EQ(DomainLanguage::GetDefaultLanguage(), 58);
}

TEST_F(StoredLanguageTest, StoredCodesAsWritten) {
    const struct {
        const char* bytes;
        int code;
    } cases[] = {
        {"89", 89},    {"112", 112},  {"abc", 0}, {"", 0},
        {" 47\n", 47}, {"80xyz", 80}, {"-3", -3}, {"1234567890123", 12345678},
    };
    for (const auto& c : cases) {
        Write(c.bytes);
        EXPECT_EQ(DomainLanguage::GetDefaultLanguage(), c.code) << '"' << c.bytes << '"';
    }
}

TEST_F(StoredLanguageTest, SetReplacesTheWholeFile) {
    Write("11200000");
    DomainLanguage::SetDefaultLanguage(89);
    EXPECT_EQ(Read(), "89");
    EXPECT_EQ(DomainLanguage::GetDefaultLanguage(), 89);
}

TEST_F(StoredLanguageTest, UnwritableFolderStillGivesEnglish) {
    kAppSupportDir = "/proc/kelvane-test-missing";
    EXPECT_EQ(DomainLanguage::GetDefaultLanguage(), 58);
    DomainLanguage::SetDefaultLanguage(89);
    EXPECT_EQ(DomainLanguage::GetDefaultLanguage(), 58);
}

TEST_F(StoredLanguageTest, FolderInPlaceOfTheFileReadsAsSystemLanguage) {
    ASSERT_EQ(::mkdir(file_.c_str(), 0755), 0);
    EXPECT_EQ(DomainLanguage::GetDefaultLanguage(), 0);
}

TEST(LanguageTable, OfferedLanguagesInMenuOrderAndTheirMapping) {
    size_t count = 0;
    const OfferedLanguage* offered = DomainLanguage::GetOfferedLanguages(&count);
    ASSERT_EQ(count, 7u);
    const int codes[] = {46, 47, 89, 58, 80, 110, 112};
    const int languages[] = {wxLANGUAGE_CHINESE_SIMPLIFIED,
                             wxLANGUAGE_CHINESE_TRADITIONAL,
                             wxLANGUAGE_GERMAN,
                             wxLANGUAGE_ENGLISH,
                             wxLANGUAGE_FRENCH,
                             wxLANGUAGE_ITALIAN,
                             wxLANGUAGE_JAPANESE};
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(offered[i].code, codes[i]);
        EXPECT_EQ(DomainLanguage::ToWxLanguage(codes[i]), languages[i]) << codes[i];
    }
    EXPECT_STREQ(offered[0].label, "中文简体");
    EXPECT_STREQ(offered[4].label, "Français");
    EXPECT_STREQ(offered[6].label, "日本語");
    EXPECT_EQ(DomainLanguage::ToWxLanguage(0), wxLANGUAGE_DEFAULT);
    EXPECT_EQ(DomainLanguage::ToWxLanguage(999), wxLANGUAGE_DEFAULT);
}

}  // namespace
