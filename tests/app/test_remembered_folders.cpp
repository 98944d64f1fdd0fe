// The remembered backup folders: most recent first, no repeats, gone folders dropped
// quietly, the limit, and what cannot be stored.

#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/filename.h>

#include <string>
#include <vector>

#include "common/remembered_folders.h"
#include "common/string_util.h"
#include "fixture/backup_builder.h"

namespace {

class RememberedFoldersTest : public ::testing::Test {
  protected:
    RememberedFoldersTest() : store_(StringUtil::FromUtf8(tmp_.Path("backup-folders.txt"))) {}

    wxString Folder(const std::string& name) {
        EXPECT_TRUE(fixture::MakeDirs(tmp_.Path(name)));
        return StringUtil::FromUtf8(tmp_.Path(name));
    }

    fixture::TempDir tmp_;
    RememberedFolders store_;
};

}  // namespace

TEST_F(RememberedFoldersTest, MostRecentFirstWithoutRepeats) {
    EXPECT_TRUE(store_.Folders().empty());
    const wxString a = Folder("a");
    const wxString b = Folder("b ü, \"quoted\"");
    ASSERT_TRUE(store_.Remember(a));
    ASSERT_TRUE(store_.Remember(b));
    EXPECT_EQ(store_.Folders(), (std::vector<wxString>{b, a}));
    // Opening a again, spelt differently, moves it to the front.
    ASSERT_TRUE(store_.Remember(a + "/../a/"));
    EXPECT_EQ(store_.Folders(), (std::vector<wxString>{a, b}));
    EXPECT_EQ(fixture::ReadFile(tmp_.Path("backup-folders.txt")),
              StringUtil::ToUtf8(a + "\n" + b + "\n"));
}

TEST_F(RememberedFoldersTest, GoneFoldersAreDroppedQuietly) {
    const wxString a = Folder("a");
    const wxString gone = Folder("gone");
    ASSERT_TRUE(store_.Remember(gone));
    ASSERT_TRUE(store_.Remember(a));
    ASSERT_TRUE(wxFileName::Rmdir(gone));
    EXPECT_EQ(store_.Folders(), std::vector<wxString>{a});
    ASSERT_TRUE(store_.Remember(Folder("c")));
    EXPECT_EQ(fixture::ReadFile(tmp_.Path("backup-folders.txt")).find("gone"), std::string::npos);
    // A folder that does not exist is not stored at all.
    EXPECT_FALSE(store_.Remember(gone));
}

TEST_F(RememberedFoldersTest, KeepsTheNewestUpToTheLimit) {
    std::vector<wxString> opened;
    for (size_t i = 0; i < RememberedFolders::kLimit + 3; ++i) {
        opened.push_back(Folder("f" + std::to_string(i)));
        ASSERT_TRUE(store_.Remember(opened.back()));
    }
    const std::vector<wxString> kept = store_.Folders();
    ASSERT_EQ(kept.size(), RememberedFolders::kLimit);
    EXPECT_EQ(kept.front(), opened.back());
    EXPECT_EQ(kept.back(), opened[3]);
}

TEST_F(RememberedFoldersTest, RelativeNamesAreStoredAbsoluteAndLineBreaksRefused) {
    const wxString a = Folder("a");
    const wxString here = wxFileName::GetCwd();
    ASSERT_TRUE(wxFileName::SetCwd(StringUtil::FromUtf8(tmp_.path())));
    EXPECT_TRUE(store_.Remember("a"));
    wxFileName::SetCwd(here);
    EXPECT_EQ(store_.Folders(), std::vector<wxString>{a});
    ASSERT_TRUE(fixture::MakeDirs(tmp_.Path("two\nlines")));
    EXPECT_FALSE(store_.Remember(StringUtil::FromUtf8(tmp_.Path("two\nlines"))));
    // A damaged file (relative lines, empty lines, text that is no folder) reads as what holds.
    ASSERT_TRUE(fixture::WriteFile(tmp_.Path("backup-folders.txt"),
                                   "relative\n\n/no/such/folder\n" + StringUtil::ToUtf8(a) + "\n"));
    EXPECT_EQ(store_.Folders(), std::vector<wxString>{a});
}
