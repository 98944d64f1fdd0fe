// StringUtil conversions and the product identity texts.

#include <gtest/gtest.h>

#include "common/product_info.h"
#include "common/string_util.h"

namespace {

TEST(StringUtil, NullToEmptyString) {
    EXPECT_TRUE(StringUtil::NullToEmptyString(nullptr).empty());
    EXPECT_TRUE(StringUtil::NullToEmptyString("").empty());
    EXPECT_EQ(StringUtil::NullToEmptyString("iPhone"), "iPhone");
    EXPECT_EQ(StringUtil::NullToEmptyString("J\xC3\xBCrgen\xE2\x80\x99s"),
              wxString::FromUTF8("Jürgen’s"));
    // Damaged UTF-8 from a backup record gives nothing rather than garbage.
    EXPECT_TRUE(StringUtil::NullToEmptyString("\xFF\xFE broken").empty());
}

TEST(StringUtil, Utf8RoundTrip) {
    const std::string bytes = "日本語 \xF0\x9F\x98\x80 x";
    EXPECT_EQ(StringUtil::ToUtf8(StringUtil::FromUtf8(bytes)), bytes);
    const std::string withNul("a\0b", 3);
    EXPECT_EQ(StringUtil::ToUtf8(StringUtil::FromUtf8(withNul)).size(), 3u);
}

TEST(ProductIdentity, Texts) {
    EXPECT_EQ(GetCorporation(), "Tarvix");
    EXPECT_EQ(GetProductAlias(), "Tarvix Kelvane for iOS");
    EXPECT_EQ(GetProductAlias().Find('+'), wxNOT_FOUND);
    EXPECT_EQ(GetWholeProductAlias(), GetProductAlias());
    EXPECT_EQ(GetProductVersion(), "1.0.19");
    EXPECT_STREQ(StringUtil::GetCompileYear(), "2019");
}

}  // namespace
