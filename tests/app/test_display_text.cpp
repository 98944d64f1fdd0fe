// What the screen shows of a record text: everything up to the limit, then a cut mark.
#include <gtest/gtest.h>

#include "window/base/display_text.h"

TEST(DisplayText, TextsUpToTheLimitStayWholeLongerOnesAreCutAndMarked) {
    const wxString exact(wxUniChar(0x00FC), DisplayText::kLimit);
    EXPECT_FALSE(DisplayText::IsCut(exact));
    EXPECT_EQ(DisplayText::Cut(exact), exact);
    EXPECT_EQ(DisplayText::Cut(wxString()), wxString());

    const wxString longer = exact + "tail";
    ASSERT_TRUE(DisplayText::IsCut(longer));
    const wxString cut = DisplayText::Cut(longer);
    EXPECT_TRUE(cut.StartsWith(exact));
    EXPECT_EQ(cut.find("tail"), wxString::npos);
    EXPECT_TRUE(cut.EndsWith("[cut here: recover this item to read the whole text]"));
    EXPECT_LT(cut.length(), DisplayText::kLimit + 80);
}
