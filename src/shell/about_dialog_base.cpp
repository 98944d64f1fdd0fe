/*
 * Every line is placed by its own measured width, so the box stays centred in every
 * language and font. The OK button keeps its right and bottom edges at fixed distances
 * from the dialog's edges whatever its caption's size.
 */
#include "shell/about_dialog_base.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <algorithm>

#include "common/domain_option.h"
#include "common/image_util.h"
#include "common/product_info.h"
#include "common/string_util.h"
#include "window/base/dh_hyper_link_ctrl.h"
#include "window/base/dh_static_bitmap.h"
#include "window/base/dh_static_text.h"

namespace {

const int kLogoSize = 80;
const int kLogoY = 36;
const int kProductY = 120;
const int kNoticeY = 155;
const int kLinkY = 190;
// Distances of the OK button's right and bottom edges from the dialog's.
const int kOkRightGap = 20;
const int kOkBottomGap = 40;
const int kOkPointSize = 10;

const int kCloseButtonId = 2;
const int kMinimiseButtonId = 3;

}  // namespace

wxBEGIN_EVENT_TABLE(AboutDialogBase, wxDialog)
    EVT_BUTTON(kCloseButtonId, AboutDialogBase::OnCloseWindow)
    EVT_BUTTON(wxID_CLOSE, AboutDialogBase::OnCloseWindow)
    EVT_BUTTON(wxID_OK, AboutDialogBase::OnCloseWindow)
    EVT_BUTTON(kMinimiseButtonId, AboutDialogBase::OnMinWindow)
    EVT_CHAR_HOOK(AboutDialogBase::OnCharHook)
    EVT_LEFT_DOWN(AboutDialogBase::OnLeftDown)
    EVT_LEFT_UP(AboutDialogBase::OnLeftUp)
    EVT_MOTION(AboutDialogBase::OnMouseMove)
wxEND_EVENT_TABLE()

AboutDialogBase::AboutDialogBase()
    : okButton_(nullptr),
      logoControl_(nullptr),
      productLine_(nullptr),
      noticeLine_(nullptr),
      homeLink_(nullptr) {}

AboutDialogBase::~AboutDialogBase() = default;

bool AboutDialogBase::Create(wxBitmap* background, wxWindow* parent, int id, const wxString& title,
                             const wxPoint& position, const wxSize& size, long style) {
    if (!wxDialog::Create(parent, id, title, position, size, style)) {
        delete background;
        return false;
    }
    if (background != nullptr) {
        background_.reset(background);
        Bind(wxEVT_PAINT, &AboutDialogBase::OnPaint, this);
    }
    wxImage logo = ImageUtil::GetBitmapResource("application/application.png", wxBITMAP_TYPE_PNG)
                       .ConvertToImage();
    logo.Rescale(kLogoSize, kLogoSize, wxIMAGE_QUALITY_HIGH);
    logo_.reset(new wxBitmap(logo));

    CreateTitleControl();
    CreateControl();
    CreateOkButton();
    SetShapeRegion(size);
    Centre(wxBOTH);
    return true;
}

DhStaticText* AboutDialogBase::AddCentredLine(const wxString& text, int y) {
    DhStaticText* line = new DhStaticText;
    line->Create(this, wxID_ANY, text, wxPoint(0, y));
    line->SetBg(background_.get());
    const int width = GetClientSize().GetWidth();
    line->Move((width - line->GetSize().GetWidth()) / 2, y);
    return line;
}

void AboutDialogBase::CreateControl() {
    const int width = GetClientSize().GetWidth();

    logoControl_ = new DhStaticBitmap;
    logoControl_->Create(this, wxID_ANY, *logo_, wxPoint((width - logo_->GetWidth()) / 2, kLogoY));
    logoControl_->SetBg(background_.get());

    productLine_ = AddCentredLine(GetProductAlias() + " " + GetProductVersion(), kProductY);
    productLine_->SetForegroundColour(*wxBLACK);

    // TRANSLATORS: the About box's notice line; the first %s is the year, the second the
    // maker's name.
    // The source text is not ASCII, so it is decoded explicitly rather than through the C
    // library's locale.
    const wxString notice = wxGetTranslation(
        StringUtil::FromUtf8(wxTRANSLATE("Copyright © %s %s. All rights reserved.")));
    noticeLine_ = AddCentredLine(
        wxString::Format(notice, StringUtil::NullToEmptyString(StringUtil::GetCompileYear()),
                         GetCorporation()),
        kNoticeY);

    const wxString home = kOption != nullptr ? kOption->GetHomeUrl() : wxString();
    homeLink_ = new DhHyperLinkCtrl;
    homeLink_->Create(this, wxID_ANY, home, home, wxPoint(0, kLinkY), wxDefaultSize,
                      wxHL_DEFAULT_STYLE);
    homeLink_->SetBg(background_.get());
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetUnderlined(true);
    homeLink_->SetFont(font);
    const wxSize linkSize = homeLink_->GetBestSize();
    homeLink_->SetSize((width - linkSize.GetWidth()) / 2, kLinkY, linkSize.GetWidth(),
                       linkSize.GetHeight());
}

void AboutDialogBase::CreateOkButton() {
    const wxSize client = GetClientSize();
    okButton_ = new wxButton(this, wxID_OK, _("OK"));
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    font.SetPointSize(kOkPointSize);
    okButton_->SetFont(font);
    int textWidth = 0;
    int textHeight = 0;
    okButton_->GetTextExtent(okButton_->GetLabel(), &textWidth, &textHeight);
    // Never smaller than the native button needs, or the theme clips its caption.
    const wxSize best = okButton_->GetBestSize();
    const int width = std::max(textWidth + 16, best.GetWidth());
    const int height = std::max(textHeight + 8, best.GetHeight());
    okButton_->SetSize(client.GetWidth() - kOkRightGap - width,
                       client.GetHeight() - kOkBottomGap - height, width, height);
    okButton_->SetDefault();
    okButton_->SetFocus();
}

void AboutDialogBase::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    PaintBg(dc);
    PaintTitle(dc);
}

void AboutDialogBase::PaintBg(wxDC& dc) {
    if (background_) {
        dc.DrawBitmap(*background_, 0, 0, false);
    }
}

void AboutDialogBase::PaintTitle(wxDC&) {}

void AboutDialogBase::CreateTitleControl() {}

void AboutDialogBase::OnLeftDown(wxMouseEvent& event) {
    event.Skip();
}

void AboutDialogBase::OnMouseMove(wxMouseEvent& event) {
    event.Skip();
}

void AboutDialogBase::OnLeftUp(wxMouseEvent& event) {
    event.Skip();
}

void AboutDialogBase::SetShapeRegion(const wxSize&) {}

void AboutDialogBase::OnCloseWindow(wxCommandEvent&) {
    EndModal(0);
}

void AboutDialogBase::OnCharHook(wxKeyEvent& event) {
    // Enter answers the box wherever the focus is (the link, too, takes the focus).
    const int key = event.GetKeyCode();
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && IsModal()) {
        EndModal(0);
        return;
    }
    event.Skip();
}

void AboutDialogBase::OnMinWindow(wxCommandEvent&) {
    wxWindow* top = wxTheApp != nullptr ? wxTheApp->GetTopWindow() : nullptr;
    if (top != nullptr) {
        if (wxTopLevelWindow* frame = wxDynamicCast(top, wxTopLevelWindow)) {
            frame->Iconize(true);
        }
    }
}
