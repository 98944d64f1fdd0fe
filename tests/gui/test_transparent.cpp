// Transparent labels, pictures and links on a picture background: the background shows
// around their contents.

#include <gtest/gtest.h>
#include <wx/custombgwin.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "gui_test_support.h"
#include "window/base/dh_hyper_link_ctrl.h"
#include "window/base/dh_static_bitmap.h"
#include "window/base/dh_static_text.h"

namespace {

// Each pixel of the backdrop says where it is: red = x, green = y (both modulo 256).
wxBitmap Backdrop(const wxSize& size) {
    wxImage image(size);
    for (int x = 0; x < size.x; ++x) {
        for (int y = 0; y < size.y; ++y) {
            image.SetRGB(x, y, static_cast<unsigned char>(x), static_cast<unsigned char>(y), 200);
        }
    }
    return wxBitmap(image);
}

// How many pixels of rect (window coordinates) show the backdrop exactly.
int BackdropPixels(const wxImage& shown, const wxRect& rect) {
    int count = 0;
    for (int y = rect.y; y <= rect.GetBottom(); ++y) {
        for (int x = rect.x; x <= rect.GetRight(); ++x) {
            if (shown.GetRed(x, y) == (x & 0xff) && shown.GetGreen(x, y) == (y & 0xff) &&
                shown.GetBlue(x, y) == 200) {
                ++count;
            }
        }
    }
    return count;
}

class TransparentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        backdrop_ = Backdrop(wxSize(240, 240));
        frame_ = new wxFrame(nullptr, wxID_ANY, "transparent", wxPoint(80, 80), wxSize(240, 240));
        panel_ = new wxCustomBackgroundWindow<wxPanel>;
        panel_->Create(frame_, wxID_ANY, wxPoint(0, 0), wxSize(240, 240), wxBORDER_NONE);
        panel_->SetBackgroundBitmap(backdrop_);
        frame_->SetClientSize(240, 240);
    }
    void TearDown() override {
        frame_->Destroy();
        guitest::Settle();
    }

    wxBitmap backdrop_;
    wxFrame* frame_ = nullptr;
    wxCustomBackgroundWindow<wxPanel>* panel_ = nullptr;
};

TEST_F(TransparentTest, LabelPictureAndLinkShowTheBackgroundAroundThem) {
    DhStaticText* label = new DhStaticText;
    label->Create(panel_, wxID_ANY, "Tarvix Kelvane for iOS 1.0.19", wxPoint(20, 20));
    label->SetBg(&backdrop_);
    EXPECT_TRUE(label->HasTransparentBackground());
    EXPECT_EQ(label->GetBg(), &backdrop_);

    wxImage dot(20, 20);
    dot.InitAlpha();
    std::fill_n(dot.GetAlpha(), 400, 0);
    dot.SetRGB(wxRect(8, 8, 4, 4), 0, 0, 0);
    for (int y = 8; y < 12; ++y) {
        for (int x = 8; x < 12; ++x) {
            dot.SetAlpha(x, y, 255);
        }
    }
    DhStaticBitmap* picture = new DhStaticBitmap;
    picture->Create(panel_, wxID_ANY, wxBitmap(dot), wxPoint(20, 80));
    picture->SetBg(&backdrop_);

    DhHyperLinkCtrl* link = new DhHyperLinkCtrl;
    link->Create(panel_, wxID_ANY, "https://example.invalid/", "https://example.invalid/",
                 wxPoint(20, 140));
    EXPECT_EQ(link->SetBg(&backdrop_), &backdrop_);

    frame_->Show();
    guitest::Settle();
    const wxImage shown = guitest::GrabClient(panel_);
    guitest::SaveScreenshot(shown, "transparent-controls");

    for (wxWindow* control : {static_cast<wxWindow*>(label), static_cast<wxWindow*>(picture),
                              static_cast<wxWindow*>(link)}) {
        const wxRect rect = control->GetRect();
        const int area = rect.width * rect.height;
        const int backdrop = BackdropPixels(shown, rect);
        EXPECT_GT(backdrop, area / 2) << "the background must show around the contents";
        EXPECT_LT(backdrop, area) << "the contents themselves must be drawn";
    }
}

}  // namespace
