// Skinned buttons: face geometry, mouse rules, the greyed face and the background piece.

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

#include <memory>

#include "gui_test_support.h"
#include "window/base/dh_bottom_word_button.h"
#include "window/base/dh_word_button.h"

namespace {

// A picture whose every column has its own colour: red = column, green = a per-picture
// tag, blue = row. Where a face pixel came from can then be read off it.
wxBitmap ColumnPicture(int width, int height, unsigned char tag) {
    wxImage image(width, height);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            image.SetRGB(x, y, static_cast<unsigned char>(x), tag, static_cast<unsigned char>(y));
        }
    }
    return wxBitmap(image);
}

wxFont CaptionFont() {
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(11);
    return font;
}

// A plain frame hosting the buttons of one test, destroyed with the fixture.
class ButtonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "buttons", wxPoint(50, 50), wxSize(400, 200));
        panel_ = new wxPanel(frame_, wxID_ANY);
        panel_->SetBackgroundColour(*wxWHITE);
        frame_->Show();
        guitest::Settle();
    }
    void TearDown() override {
        frame_->Destroy();
        guitest::Settle();
    }

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
};

TEST_F(ButtonTest, WordButtonFaceTilesTheMiddleSliceUnderTheCaption) {
    DhWordButton* button = new DhWordButton;
    ASSERT_TRUE(button->Create(panel_, 7, wxPoint(10, 10)));
    wxBitmap normal = ColumnPicture(60, 40, 1);
    wxBitmap none;
    button->SetStatusBitmap(normal, 20, 10, none, none);
    button->SetText("Start Scan", CaptionFont());

    int captionWidth = 0;
    button->GetTextExtent("Start Scan", &captionWidth, nullptr);
    const wxImage face = button->GetNormalFace().ConvertToImage();
    ASSERT_EQ(face.GetWidth(), 20 + captionWidth + 30);
    EXPECT_EQ(face.GetHeight(), 40);
    EXPECT_EQ(button->GetSize(), wxSize(20 + captionWidth + 30, 40));
    EXPECT_EQ(button->GetTextX(), 20);
    EXPECT_EQ(button->GetTextY(), 0);
    EXPECT_EQ(button->GetBestSize(), button->GetSize());

    for (int x = 0; x < face.GetWidth(); ++x) {
        int expectedColumn = 0;
        if (x < 20) {
            expectedColumn = x;
        } else if (x < 20 + captionWidth) {
            expectedColumn = 20 + (x - 20) % 10;
        } else {
            expectedColumn = 30 + (x - 20 - captionWidth);
        }
        ASSERT_EQ(face.GetRed(x, 5), expectedColumn) << "face column " << x;
        ASSERT_EQ(face.GetBlue(x, 5), 5);
    }
}

TEST_F(ButtonTest, WordButtonTurnsAMaskColourIntoTransparency) {
    wxImage picture = ColumnPicture(60, 40, 1).ConvertToImage();
    for (int y = 0; y < 40; ++y) {
        picture.SetRGB(0, y, 255, 0, 255);
    }
    picture.SetMaskColour(255, 0, 255);
    wxBitmap normal(picture);
    wxBitmap none;
    DhWordButton* button = new DhWordButton;
    button->Create(panel_, wxID_ANY, wxPoint(10, 10));
    button->SetStatusBitmap(normal, 20, 10, none, none);
    button->SetText("Back", CaptionFont());

    const wxImage face = button->GetNormalFace().ConvertToImage();
    ASSERT_TRUE(face.HasAlpha());
    EXPECT_EQ(face.GetAlpha(0, 3), 0);
    EXPECT_EQ(face.GetAlpha(1, 3), 255);
    EXPECT_EQ(face.GetAlpha(face.GetWidth() - 1, 3), 255);
}

struct BottomCase {
    const char* caption;
};

class BottomButtonGeometry : public ButtonTest, public ::testing::WithParamInterface<BottomCase> {};

// A 48 x 48 picture with a 4 pixel gap: the caption sits 52 pixels down, centred under
// the picture when it is narrower, at x 0 with the picture centred when it is wider.
TEST_P(BottomButtonGeometry, CaptionBelowTheCentredPicture) {
    DhBottomWordButton* button = new DhBottomWordButton;
    button->Create(panel_, 3, wxPoint(10, 10));
    wxBitmap normal = ColumnPicture(48, 48, 2);
    wxBitmap none;
    button->SetStatusBitmap(normal, 0, 0, none, none);
    button->SetCaptionGap(4);
    button->SetText(GetParam().caption, CaptionFont());

    int tw = 0;
    int th = 0;
    button->GetTextExtent(GetParam().caption, &tw, &th);
    const int faceWidth = std::max(tw, 48);
    const int pictureX = (faceWidth - 48) / 2;
    EXPECT_EQ(button->GetTextX(), tw > 48 ? 0 : (48 - tw) / 2);
    EXPECT_EQ(button->GetTextY(), 52);
    const wxImage face = button->GetNormalFace().ConvertToImage();
    ASSERT_EQ(face.GetWidth(), faceWidth);
    EXPECT_EQ(face.GetHeight(), th + 52 + 4);
    ASSERT_TRUE(face.HasAlpha());
    EXPECT_EQ(face.GetRed(pictureX, 0), 0);
    EXPECT_EQ(face.GetRed(pictureX + 47, 47), 47);
    EXPECT_EQ(face.GetAlpha(pictureX + 10, 10), 255);
    EXPECT_EQ(face.GetAlpha(pictureX, 50), 0) << "the caption area stays transparent";
    if (pictureX > 0) {
        EXPECT_EQ(face.GetAlpha(pictureX - 1, 10), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Captions, BottomButtonGeometry,
                         ::testing::Values(BottomCase{"Help"},
                                           BottomCase{"A much longer caption"}));

// Counts the clicks that reach the parent.
struct ClickCounter {
    int count = 0;
    int lastId = -1;
    void OnClick(wxCommandEvent& event) {
        ++count;
        lastId = event.GetId();
    }
};

class ButtonMouseTest : public ButtonTest {
  protected:
    void SetUp() override {
        ButtonTest::SetUp();
        button_ = new DhWordButton;
        button_->Create(panel_, 42, wxPoint(20, 20));
        wxBitmap normal = ColumnPicture(60, 40, 1);
        wxBitmap hover = ColumnPicture(60, 40, 2);
        wxBitmap pressed = ColumnPicture(60, 40, 3);
        button_->SetStatusBitmap(normal, 20, 10, hover, pressed);
        button_->SetText("Recover", CaptionFont());
        panel_->Bind(wxEVT_BUTTON, &ClickCounter::OnClick, &clicks_);
        guitest::MoveMouseTo(panel_, wxPoint(300, 150));
    }

    wxPoint Inside() const { return wxPoint(25, 25) + button_->GetPosition(); }

    DhWordButton* button_ = nullptr;
    ClickCounter clicks_;
    wxUIActionSimulator sim_;
};

TEST_F(ButtonMouseTest, PressAndReleaseGivesExactlyOneClick) {
    guitest::MoveMouseTo(panel_, Inside());
    ASSERT_TRUE(guitest::WaitFor("the button to show its hover face",
                                 [&] { return button_->GetState() == DhWordButton::STATE_HOVER; }));
    sim_.MouseDown();
    ASSERT_TRUE(guitest::WaitFor("the button to show its pressed face", [&] {
        return button_->GetState() == DhWordButton::STATE_PRESSED;
    }));
    sim_.MouseUp();
    ASSERT_TRUE(guitest::WaitFor("the click", [&] { return clicks_.count > 0; }));
    guitest::Settle();
    EXPECT_EQ(clicks_.count, 1);
    EXPECT_EQ(clicks_.lastId, 42);
    EXPECT_EQ(button_->GetState(), DhWordButton::STATE_RELEASED);
}

TEST_F(ButtonMouseTest, PressLeaveReleaseGivesNoClick) {
    guitest::MoveMouseTo(panel_, Inside());
    sim_.MouseDown();
    ASSERT_TRUE(guitest::WaitFor("the button to show its pressed face", [&] {
        return button_->GetState() == DhWordButton::STATE_PRESSED;
    }));
    guitest::MoveMouseTo(panel_, wxPoint(300, 150));
    ASSERT_TRUE(guitest::WaitFor("the button to return to its plain face",
                                 [&] { return button_->GetState() == DhWordButton::STATE_LEFT; }));
    sim_.MouseUp();
    guitest::Settle();
    EXPECT_EQ(clicks_.count, 0);
    EXPECT_EQ(button_->GetState(), DhWordButton::STATE_LEFT);
}

TEST_F(ButtonMouseTest, DisabledButtonShowsTheGreyedFaceAndKeepsIt) {
    button_->Disable();
    EXPECT_EQ(button_->GetState(), DhWordButton::STATE_DISABLED);
    guitest::MoveMouseTo(panel_, Inside());
    guitest::MoveMouseTo(panel_, wxPoint(300, 150));
    guitest::Settle();
    EXPECT_EQ(button_->GetState(), DhWordButton::STATE_DISABLED);

    const wxImage shown = guitest::GrabClient(button_);
    const wxImage greyed = button_->GetNormalFace().ConvertToImage().ConvertToDisabled(100);
    EXPECT_EQ(shown.GetRed(5, 5), greyed.GetRed(5, 5));
    EXPECT_EQ(shown.GetGreen(5, 5), greyed.GetGreen(5, 5));
    EXPECT_EQ(shown.GetBlue(5, 5), greyed.GetBlue(5, 5));

    button_->Enable();
    EXPECT_EQ(button_->GetState(), DhWordButton::STATE_NORMAL);
    clicks_.count = 0;
    sim_.MouseMove(button_->ClientToScreen(wxPoint(25, 25)));
    sim_.MouseClick();
    EXPECT_TRUE(guitest::WaitFor("exactly one click", [&] { return clicks_.count == 1; }));
}

// A transparent picture over a crop background: the button shows the parent's picture
// under itself, and a longer caption makes it wider with a freshly cut piece.
TEST_F(ButtonTest, CropBackgroundFollowsTheButtonsRectangle) {
    wxImage backdrop(400, 200);
    for (int x = 0; x < 400; ++x) {
        for (int y = 0; y < 200; ++y) {
            backdrop.SetRGB(x, y, static_cast<unsigned char>(x % 256), 100,
                            static_cast<unsigned char>(y));
        }
    }
    const wxBitmap background(backdrop);
    wxImage clear(60, 40);
    clear.InitAlpha();
    std::fill_n(clear.GetAlpha(), 60 * 40, 0);
    wxBitmap normal(clear);
    wxBitmap none;

    DhWordButton* button = new DhWordButton;
    button->Create(panel_, wxID_ANY, wxPoint(30, 40));
    button->SetStatusBitmap(normal, 20, 10, none, none);
    button->SetBackgroundMode(background, BG_MODE_CROP);
    button->SetForegroundColour(*wxBLACK);
    button->SetText("Back", CaptionFont());
    guitest::Settle();
    const int shortWidth = button->GetSize().GetWidth();

    button->SetText("Zurueck zur Liste der Sicherungen", CaptionFont());
    guitest::Settle();
    ASSERT_GT(button->GetSize().GetWidth(), shortWidth);
    const wxImage shown = guitest::GrabClient(button);
    guitest::SaveScreenshot(shown, "crop-button");
    // The far right end lies beyond the first piece; it must show the backdrop there.
    const int x = button->GetSize().GetWidth() - 3;
    EXPECT_EQ(shown.GetRed(x, 2), (30 + x) % 256);
    EXPECT_EQ(shown.GetGreen(x, 2), 100);
    EXPECT_EQ(shown.GetBlue(x, 2), 40 + 2);
}

TEST_F(ButtonTest, ColourBackgroundFillsBehindATransparentFace) {
    wxImage clear(60, 40);
    clear.InitAlpha();
    std::fill_n(clear.GetAlpha(), 60 * 40, 0);
    wxBitmap normal(clear);
    wxBitmap none;
    DhWordButton* button = new DhWordButton;
    button->Create(panel_, wxID_ANY, wxPoint(30, 40));
    button->SetStatusBitmap(normal, 20, 10, none, none);
    button->SetBackgroundMode(wxBitmap(clear), BG_MODE_CROP);
    button->SetBackgroundColour(wxColour(10, 200, 30));
    button->SetText("Back", CaptionFont());
    guitest::Settle();
    const wxImage shown = guitest::GrabClient(button);
    EXPECT_EQ(shown.GetRed(2, 2), 10);
    EXPECT_EQ(shown.GetGreen(2, 2), 200);
    EXPECT_EQ(shown.GetBlue(2, 2), 30);
}

}  // namespace
