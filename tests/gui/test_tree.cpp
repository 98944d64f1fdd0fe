// The kind tree's icons: one per content kind, in content-type order, scaled to the
// list's size.

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/imaglist.h>

#include "common/image_util.h"
#include "gui_test_support.h"
#include "window/base/dh_tree_ctrl.h"

namespace {

const char* const kIcons[] = {
    "image/content/call-history.png", "image/content/contacts.png",
    "image/content/messages.png",     "image/content/message_attachment.png",
    "image/content/notes.png",        "image/content/safari.png",
    "image/content/calendar.png",     "image/content/reminders.png",
    "image/content/voice-memos.png",  "image/content/camera-roll.png",
    "image/content/photos.png",
};

bool SamePixels(const wxImage& a, const wxImage& b) {
    if (a.GetSize() != b.GetSize()) {
        return false;
    }
    for (int y = 0; y < a.GetHeight(); ++y) {
        for (int x = 0; x < a.GetWidth(); ++x) {
            const int alphaA = a.HasAlpha() ? a.GetAlpha(x, y) : 255;
            const int alphaB = b.HasAlpha() ? b.GetAlpha(x, y) : 255;
            if (alphaA != alphaB) {
                return false;
            }
            if (alphaA != 0 &&
                (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                 a.GetBlue(x, y) != b.GetBlue(x, y))) {
                return false;
            }
        }
    }
    return true;
}

class TreeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "tree", wxPoint(60, 60), wxSize(300, 400));
        tree_ =
            new DhTreeCtrl(frame_, 2, wxPoint(0, 0), wxSize(300, 400),
                           wxBORDER_NONE | wxTR_HIDE_ROOT | wxTR_LINES_AT_ROOT | wxTR_HAS_BUTTONS);
        frame_->Show();
        guitest::Settle();
    }
    void TearDown() override {
        frame_->Destroy();
        guitest::Settle();
    }

    wxImage Icon(int index) const {
        return tree_->GetImageList()->GetBitmap(index).ConvertToImage();
    }

    wxFrame* frame_ = nullptr;
    DhTreeCtrl* tree_ = nullptr;
};

TEST_F(TreeTest, StartsWithElevenIconsInKindOrderAndTheWarningIcon) {
    ASSERT_NE(tree_->GetImageList(), nullptr);
    EXPECT_EQ(tree_->GetImageList()->GetImageCount(), 12);
    EXPECT_TRUE(
        SamePixels(Icon(DhTreeCtrl::kWarningImage),
                   ImageUtil::GetBitmapResource("image/content/warning.png", wxBITMAP_TYPE_PNG)
                       .ConvertToImage()));
    EXPECT_EQ(tree_->GetImageSize(), 16);
    int width = 0;
    int height = 0;
    tree_->GetImageList()->GetSize(0, width, height);
    EXPECT_EQ(wxSize(width, height), wxSize(16, 16));
    for (int kind = 0; kind < 11; ++kind) {
        const wxImage archive =
            ImageUtil::GetBitmapResource(kIcons[kind], wxBITMAP_TYPE_PNG).ConvertToImage();
        ASSERT_EQ(archive.GetSize(), wxSize(16, 16)) << kIcons[kind];
        EXPECT_TRUE(SamePixels(Icon(kind), archive))
            << "an icon of the list's size is kept as is: " << kIcons[kind];
    }

    const wxTreeItemId root = tree_->AddRoot("root");
    const wxTreeItemId memo = tree_->AppendItem(root, "Voice Memos(3)", 8, 8);
    EXPECT_TRUE(
        SamePixels(Icon(tree_->GetItemImage(memo)),
                   ImageUtil::GetBitmapResource("image/content/voice-memos.png", wxBITMAP_TYPE_PNG)
                       .ConvertToImage()));
}

TEST_F(TreeTest, PicturesOfAnotherSizeAreScaled) {
    tree_->CreateImageList(32);
    EXPECT_EQ(tree_->GetImageSize(), 32);
    ASSERT_EQ(tree_->GetImageList()->GetImageCount(), 12);
    wxImage expected =
        ImageUtil::GetBitmapResource("image/content/notes.png", wxBITMAP_TYPE_PNG).ConvertToImage();
    expected.Rescale(32, 32, wxIMAGE_QUALITY_NORMAL);
    EXPECT_EQ(Icon(4).GetSize(), wxSize(32, 32));
    EXPECT_TRUE(SamePixels(Icon(4), expected));

    // 0 repeats the size used last.
    tree_->CreateImageList(0);
    EXPECT_EQ(tree_->GetImageSize(), 32);
    EXPECT_EQ(Icon(10).GetSize(), wxSize(32, 32));

    tree_->SetLastItem(tree_->AddRoot("root"));
    EXPECT_TRUE(tree_->GetLastItem().IsOk());
}

}  // namespace
