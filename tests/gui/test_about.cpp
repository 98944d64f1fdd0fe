// The About box: size, title, centred lines, the OK button's place, held-back events,
// and a screenshot in English, German and Japanese.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/uiaction.h>

#include "common/domain_option.h"
#include "common/product_info.h"
#include "gui_test_support.h"
#include "shell/about_dialog.h"
#include "shell/main_frame_idevice_backup.h"
#include "window/base/dh_hyper_link_ctrl.h"
#include "window/base/dh_static_bitmap.h"
#include "window/base/dh_static_text.h"

namespace {

// What the About box looked like when it was opened.
struct AboutSeen {
    bool shown = false;
    wxString title;
    wxSize size;    // the whole box
    wxSize client;  // where the contents are placed
    wxRect screenRect;
    wxRect logo, product, notice, link, ok;
    wxString productText, noticeText, linkText, linkUrl, okText;
    bool pendingRanWhileShown = false;
};

// Shows the box for real for a moment, records it, takes a screenshot and presses OK.
class ExpectAbout : public wxExpectModalBase<AboutDialog, ExpectAbout> {
  public:
    ExpectAbout(AboutSeen* seen, const std::string& shot, bool* pendingRan)
        : seen_(seen), shot_(shot), pendingRan_(pendingRan) {}

  protected:
    int OnInvoked(AboutDialog* dialog) const override {
        seen_->shown = true;
        seen_->title = dialog->GetTitle();
        seen_->size = dialog->GetSize();
        seen_->client = dialog->GetClientSize();
        seen_->logo = dialog->GetLogoControl()->GetRect();
        seen_->product = dialog->GetProductLine()->GetRect();
        seen_->productText = dialog->GetProductLine()->GetLabel();
        seen_->notice = dialog->GetNoticeLine()->GetRect();
        seen_->noticeText = dialog->GetNoticeLine()->GetLabel();
        seen_->link = dialog->GetHomeLink()->GetRect();
        seen_->linkText = dialog->GetHomeLink()->GetLabel();
        seen_->linkUrl = dialog->GetHomeLink()->GetURL();
        seen_->ok = dialog->GetOkButton()->GetRect();
        seen_->okText = dialog->GetOkButton()->GetLabel();
        dialog->Show();
        guitest::Settle();
        seen_->screenRect = dialog->GetScreenRect();
        seen_->pendingRanWhileShown = *pendingRan_;
        guitest::SaveScreenshot(guitest::GrabScreen(dialog->GetScreenRect()), shot_);
        dialog->Hide();
        return wxID_OK;
    }

  private:
    AboutSeen* seen_;
    std::string shot_;
    bool* pendingRan_;
};

MainFrameIDeviceBackup* MainWindow() {
    return dynamic_cast<MainFrameIDeviceBackup*>(wxTheApp->GetTopWindow());
}

void ChooseLanguage(int code) {
    wxCommandEvent command(wxEVT_MENU, code);
    MainWindow()->ProcessWindowEvent(command);
    guitest::Settle();
}

int CentreOffset(const wxRect& rect, int width) {
    return rect.x + rect.width / 2 - width / 2;
}

class AboutBox : public ::testing::TestWithParam<int> {
  protected:
    void TearDown() override { ChooseLanguage(58); }
};

TEST_P(AboutBox, CentredContentsAndTheOkButtonsPlace) {
    ChooseLanguage(GetParam());
    AboutSeen seen;
    bool pendingRan = false;
    wxTEST_DIALOG(
        {
            // Queued before the box opens: it must wait until the box has closed.
            wxTheApp->CallAfter([&pendingRan] { pendingRan = true; });
            wxCommandEvent about(wxEVT_MENU, wxID_ABOUT);
            MainWindow()->ProcessWindowEvent(about);
        },
        ExpectAbout(&seen, "about-" + std::to_string(GetParam()), &pendingRan));
    ASSERT_TRUE(seen.shown);
    EXPECT_FALSE(seen.pendingRanWhileShown) << "pending events are held back while it shows";
    EXPECT_TRUE(guitest::WaitFor("the pending call to run", [&] { return pendingRan; }));

    EXPECT_EQ(seen.title, wxGetTranslation("About"));
    EXPECT_EQ(seen.size, wxSize(447, 289));
    const wxRect display =
        wxDisplay(wxDisplay::GetFromPoint(seen.screenRect.GetPosition())).GetGeometry();
    EXPECT_LE(std::abs(CentreOffset(seen.screenRect, display.width) - display.x), 1);

    const int W = seen.client.x;
    const int H = seen.client.y;
    EXPECT_EQ(seen.logo.GetSize(), wxSize(80, 80));
    EXPECT_EQ(seen.logo.y, 36);
    EXPECT_EQ(seen.product.y, 120);
    EXPECT_EQ(seen.link.y, 190);
    EXPECT_GT(seen.notice.y, seen.product.GetBottom());
    EXPECT_LT(seen.notice.GetBottom(), seen.link.y);
    for (const wxRect& line : {seen.logo, seen.product, seen.notice, seen.link}) {
        EXPECT_LE(std::abs(CentreOffset(line, W)), 1) << "x " << line.x << " width " << line.width;
        EXPECT_GT(line.width, 0);
    }
    EXPECT_EQ(seen.productText, GetProductAlias() + " 1.0.19");
    EXPECT_EQ(seen.noticeText,
              wxString::Format(
                  wxGetTranslation(wxString::FromUTF8("Copyright © %s %s. All rights reserved.")),
                  "2019", "Tarvix"));
    EXPECT_EQ(seen.linkText, kOption->GetHomeUrl());
    EXPECT_EQ(seen.linkUrl, kOption->GetHomeUrl());
    EXPECT_EQ(seen.okText, wxGetTranslation("OK"));
    EXPECT_EQ(seen.ok.GetRight() + 1, W - 20);
    EXPECT_EQ(seen.ok.GetBottom() + 1, H - 40);
}

INSTANTIATE_TEST_SUITE_P(Languages, AboutBox, ::testing::Values(58, 89, 112),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Code" + std::to_string(info.param);
                         });

TEST(AboutBox, OkEndsTheModalLoopWithZero) {
    AboutDialog about;
    ASSERT_TRUE(about.Create(nullptr, nullptr, wxID_ANY, "About", wxDefaultPosition,
                             wxSize(447, 289), wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU));
    int code = -1;
    about.CallAfter([&about] {
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(about.GetOkButton());
        about.GetOkButton()->ProcessWindowEvent(ok);
    });
    // Shown for real: the click must end the modal loop on its own.
    guitest::AllowRealDialogs letItRun;
    code = about.ShowModal();
    EXPECT_EQ(code, 0);
}

TEST(AboutBox, EnterClosesTheBox) {
    AboutDialog about;
    ASSERT_TRUE(about.Create(nullptr, nullptr, wxID_ANY, "About", wxDefaultPosition,
                             wxSize(447, 289), wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU));
    bool pressed = false;
    about.CallAfter([&about, &pressed] {
        EXPECT_TRUE(guitest::WaitFor("the box to have the focus", [&] {
            return wxWindow::FindFocus() != nullptr &&
                   wxGetTopLevelParent(wxWindow::FindFocus()) == &about;
        }));
        wxUIActionSimulator sim;
        sim.Char(WXK_RETURN);
        pressed = true;
    });
    guitest::AllowRealDialogs letItRun;
    EXPECT_EQ(about.ShowModal(), 0);
    EXPECT_TRUE(pressed);
}

}  // namespace
