/*
 * The toolbar's fixed geometry (logo at x 20, texts at x 100, a 20-point title) belongs
 * to its picture layout; placements, fonts and colours of the buttons and texts come from
 * the skin.
 */
#include "shell/dh_toolbar.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/settings.h>

#include "common/domain_face.h"
#include "common/domain_option.h"
#include "common/image_util.h"
#include "common/product_info.h"
#include "shell/main_frame.h"
#include "window/base/dh_bottom_word_button.h"

namespace {

const int kLogoSize = 48;
const int kLogoX = 20;
const int kTextX = 100;
const int kMakerY = 8;
const int kTitlePointSize = 20;
// Space kept between the Help button and the toolbar's right edge.
// Room right of Help and between the two captions: captions wider than their pictures
// (Japanese ones are) would otherwise nearly touch each other and the edge.
const int kRightMargin = 8;
const int kButtonGap = 8;

}  // namespace

DhToolbar::DhToolbar()
    : background_(nullptr), width_(0), height_(0), homeButton_(nullptr), helpButton_(nullptr) {}

DhToolbar::~DhToolbar() = default;

bool DhToolbar::Create(wxBitmap* background, wxWindow* parent, int id, const wxPoint& position) {
    background_ = background;
    width_ = background->GetWidth();
    height_ = background->GetHeight();
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, id, position, wxSize(width_, height_), wxBORDER_NONE)) {
        return false;
    }
    wxImage logo = ImageUtil::GetBitmapResource("application/application.png", wxBITMAP_TYPE_PNG)
                       .ConvertToImage();
    logo.Rescale(kLogoSize, kLogoSize, wxIMAGE_QUALITY_HIGH);
    logo_.reset(new wxBitmap(logo));

    const wxRect* entry = DomainFace::GetEntry("/face/toolwindow/home-button");
    homeButton_ = MakeButton(kHomeButtonId, wxPoint(entry->x, entry->y), "image/toolbar/home");
    homeButton_->SetCaptionGap(entry->height);
    helpButton_ =
        MakeButton(kHelpButtonId, wxPoint(entry->x + homeButton_->GetSize().GetWidth(), entry->y),
                   "image/toolbar/help");
    helpButton_->SetCaptionGap(entry->height);
    helpButton_->Bind(wxEVT_SIZE, &DhToolbar::DoControlButtonLayout, this);

    Bind(wxEVT_PAINT, &DhToolbar::OnPaint, this);
    Bind(wxEVT_BUTTON, &DhToolbar::OnHome, this, kHomeButtonId);
    Bind(wxEVT_BUTTON, &DhToolbar::OnHelp, this, kHelpButtonId);
    SetupString();
    return true;
}

DhBottomWordButton* DhToolbar::MakeButton(int id, const wxPoint& position,
                                          const char* picturePrefix) {
    const wxString prefix(picturePrefix);
    wxBitmap normal = ImageUtil::GetBitmapResource(prefix + "-normal.png", wxBITMAP_TYPE_PNG);
    wxBitmap hover = ImageUtil::GetBitmapResource(prefix + "-current.png", wxBITMAP_TYPE_PNG);
    wxBitmap pressed = ImageUtil::GetBitmapResource(prefix + "-pressed.png", wxBITMAP_TYPE_PNG);
    DhBottomWordButton* button = new DhBottomWordButton;
    button->Create(this, id, position);
    button->SetStatusBitmap(normal, 0, 0, hover, pressed);
    button->SetBackgroundMode(*background_, BG_MODE_CROP);
    return button;
}

void DhToolbar::SetupString() {
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(DomainFace::GetFontSize("/face/toolwindow/home-button/font"));
    const wxColour colour = DomainFace::GetColour("/face/toolwindow/home-button/colour");
    homeButton_->SetForegroundColour(colour);
    helpButton_->SetForegroundColour(colour);
    homeButton_->SetText(_("Home"), font);
    helpButton_->SetText(_("Help"), font);
    // Help's size event covers a longer Help caption; a longer Home caption alone does not
    // resize Help, so the layout runs here as well.
    LayoutButtons();
}

void DhToolbar::ChangeLanguage() {
    SetupString();
    Refresh();
    Update();
}

void DhToolbar::Relayout() {
    const int shift = background_->GetWidth() - width_;
    width_ = background_->GetWidth();
    height_ = background_->GetHeight();
    for (DhBottomWordButton* button : {homeButton_, helpButton_}) {
        button->SetBackgroundMode(*background_, BG_MODE_CROP);
        button->Move(button->GetPosition() + wxPoint(shift, 0));
    }
    LayoutButtons();
    Refresh(false);
}

void DhToolbar::DoControlButtonLayout(wxSizeEvent& event) {
    LayoutButtons();
    event.Skip();
}

void DhToolbar::LayoutButtons() {
    const wxRect home = homeButton_->GetRect();
    const wxRect help = helpButton_->GetRect();
    const bool apart = home.GetRight() + 1 + kButtonGap <= help.x || help.GetRight() < home.x;
    if (apart && help.GetRight() + 1 + kRightMargin <= width_) {
        return;
    }
    const int helpX = width_ - help.width - kRightMargin;
    helpButton_->Move(helpX, help.y);
    homeButton_->Move(helpX - kButtonGap - home.width, help.y);
}

void DhToolbar::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.DrawBitmap(*background_, 0, 0, false);
    dc.DrawBitmap(*logo_, kLogoX, (height_ - logo_->GetHeight()) / 2, true);

    const wxString maker = GetCorporation();
    wxString title = GetWholeProductAlias();
    if (title.find(maker) != wxString::npos) {
        title = title.Mid(maker.length() + 1);
    }
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetStyle(wxFONTSTYLE_NORMAL);
    font.SetWeight(wxFONTWEIGHT_NORMAL);
    font.SetPointSize(DomainFace::GetFontSize("/face/toolwindow/titlefont"));
    dc.SetFont(font);
    dc.SetTextForeground(DomainFace::GetColour("/face/toolwindow/textcolour"));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    wxCoord makerWidth = 0;
    wxCoord makerHeight = 0;
    dc.GetTextExtent(maker, &makerWidth, &makerHeight);
    dc.DrawText(maker, kTextX, kMakerY);
    font.SetPointSize(kTitlePointSize);
    dc.SetFont(font);
    dc.DrawText(title, kTextX, makerHeight + 16);
}

void DhToolbar::OnHome(wxCommandEvent& event) {
    // The main window knows its start page.
    event.Skip();
}

void DhToolbar::OnHelp(wxCommandEvent&) {
    MainFrame::OpenHelp();
}
