/*
 * Faces are composed pixel by pixel on wxImage rather than through a memory DC: the
 * result then keeps the pictures' alpha exactly on every port, and a face is made only
 * when the caption changes. Pictures are small (tens of pixels high, a few hundred wide).
 */
#include "window/base/dh_word_button.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>

#include <algorithm>

#include "common/image_util.h"

namespace {

// The picture with its mask colour turned into alpha, when it has a mask and no alpha.
wxBitmap WithAlphaForMask(const wxBitmap& picture) {
    wxImage image = picture.ConvertToImage();
    if (image.HasAlpha() || !image.HasMask()) {
        return picture;
    }
    ImageUtil::ConvertMaskToAlpha(image);
    return wxBitmap(image);
}

// Cuts the three full-height slices of picture into slices[0..2].
void CutSlices(wxBitmap& picture, int leftWidth, int middleWidth, wxBitmap* slices) {
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    slices[0] = ImageUtil::GetBackgroundImageFromPosition(picture, 0, 0, leftWidth, height);
    slices[1] =
        ImageUtil::GetBackgroundImageFromPosition(picture, leftWidth, 0, middleWidth, height);
    slices[2] = ImageUtil::GetBackgroundImageFromPosition(picture, leftWidth + middleWidth, 0,
                                                          width - leftWidth - middleWidth, height);
}

wxImage ToImage(const wxBitmap& bitmap) {
    return bitmap.IsOk() ? bitmap.ConvertToImage() : wxImage();
}

}  // namespace

void DhWordButton::PasteImage(wxImage& dest, const wxImage& src, int x, int y) {
    const bool srcAlpha = src.HasAlpha();
    const bool destAlpha = dest.HasAlpha();
    const bool srcMask = src.HasMask();
    const unsigned char mr = srcMask ? src.GetMaskRed() : 0;
    const unsigned char mg = srcMask ? src.GetMaskGreen() : 0;
    const unsigned char mb = srcMask ? src.GetMaskBlue() : 0;
    for (int sy = 0; sy < src.GetHeight(); ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= dest.GetHeight()) {
            continue;
        }
        for (int sx = 0; sx < src.GetWidth(); ++sx) {
            const int dx = x + sx;
            if (dx < 0 || dx >= dest.GetWidth()) {
                continue;
            }
            const unsigned char r = src.GetRed(sx, sy);
            const unsigned char g = src.GetGreen(sx, sy);
            const unsigned char b = src.GetBlue(sx, sy);
            if (srcMask && r == mr && g == mg && b == mb) {
                continue;
            }
            dest.SetRGB(dx, dy, r, g, b);
            if (destAlpha) {
                dest.SetAlpha(dx, dy, srcAlpha ? src.GetAlpha(sx, sy) : 255);
            }
        }
    }
}

wxImage DhWordButton::BlankImage(int width, int height, bool withAlpha) {
    wxImage image(std::max(width, 1), std::max(height, 1), true);
    if (withAlpha) {
        image.InitAlpha();
        std::fill_n(image.GetAlpha(), image.GetWidth() * image.GetHeight(), 0);
    }
    return image;
}

DhWordButton::DhWordButton()
    : state_(STATE_NORMAL), bgMode_(BG_MODE_COLOUR), textX_(0), textY_(0) {}

bool DhWordButton::Create(wxWindow* parent, int id, const wxPoint& position) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxControl::Create(parent, id, position, wxDefaultSize, wxBORDER_NONE)) {
        return false;
    }
    bgMode_ = BG_MODE_COLOUR;
    textX_ = 0;
    textY_ = 0;
    Bind(wxEVT_PAINT, &DhWordButton::OnPaint, this);
    Bind(wxEVT_ENTER_WINDOW, &DhWordButton::OnEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &DhWordButton::OnLeave, this);
    Bind(wxEVT_LEFT_DOWN, &DhWordButton::OnDown, this);
    Bind(wxEVT_LEFT_DCLICK, &DhWordButton::OnDClick, this);
    Bind(wxEVT_LEFT_UP, &DhWordButton::OnUp, this);
    return true;
}

void DhWordButton::SetStatusBitmap(wxBitmap& normal, int leftWidth, int middleWidth,
                                   wxBitmap& hover, wxBitmap& pressed) {
    wxBitmap picture = WithAlphaForMask(normal);
    CutSlices(picture, leftWidth, middleWidth, normal_bitmap_);
    if (hover.IsOk()) {
        picture = WithAlphaForMask(hover);
        CutSlices(picture, leftWidth, middleWidth, enter_bitmap_);
    }
    if (pressed.IsOk()) {
        picture = WithAlphaForMask(pressed);
        CutSlices(picture, leftWidth, middleWidth, down_bitmap_);
    }
}

void DhWordButton::SetBackgroundMode(const wxBitmap& background, DhWordButtonBgMode mode) {
    background_[0] = background;
    background_[1] = wxNullBitmap;
    cutRect_ = wxRect();
    bgMode_ = mode;
}

void DhWordButton::SetText(const wxString& text, const wxFont& font) {
    text_ = text;
    SetFont(font);
    CalcTextX();
    CalcTextY();
    ComposeFaces();
    SetSize(normal_bitmap_[kFace].GetSize());
    Refresh();
}

void DhWordButton::ComposeFaces() {
    normal_bitmap_[kFace] = DrawDestBitmap(normal_bitmap_[0], normal_bitmap_[1], normal_bitmap_[2]);
    disable_bitmap_ = wxBitmap(normal_bitmap_[kFace].ConvertToImage().ConvertToDisabled(100));
    if (enter_bitmap_[0].IsOk()) {
        enter_bitmap_[kFace] = DrawDestBitmap(enter_bitmap_[0], enter_bitmap_[1], enter_bitmap_[2]);
    }
    if (down_bitmap_[0].IsOk()) {
        down_bitmap_[kFace] = DrawDestBitmap(down_bitmap_[0], down_bitmap_[1], down_bitmap_[2]);
    }
}

wxBitmap DhWordButton::DrawDestBitmap(const wxBitmap& left, const wxBitmap& middle,
                                      const wxBitmap& right) {
    const wxImage leftImage = ToImage(left);
    const wxImage middleImage = ToImage(middle);
    const wxImage rightImage = ToImage(right);
    const int captionWidth = MeasureText().GetWidth();
    const int leftWidth = left.GetWidth();
    const bool alpha = leftImage.HasAlpha() || middleImage.HasAlpha() || rightImage.HasAlpha();

    wxImage face = BlankImage(leftWidth + captionWidth + right.GetWidth(), left.GetHeight(), alpha);
    PasteImage(face, leftImage, 0, 0);
    if (middleImage.IsOk() && middleImage.GetWidth() > 0 && captionWidth > 0) {
        // The strip bounds the last tile, so it never reaches under the right cap.
        wxImage strip = BlankImage(captionWidth, middleImage.GetHeight(), alpha);
        for (int x = 0; x < captionWidth; x += middleImage.GetWidth()) {
            PasteImage(strip, middleImage, x, 0);
        }
        PasteImage(face, strip, leftWidth, 0);
    }
    PasteImage(face, rightImage, leftWidth + captionWidth, 0);
    return wxBitmap(face);
}

void DhWordButton::CalcTextX() {
    textX_ = normal_bitmap_[0].GetWidth();
}

void DhWordButton::CalcTextY() {}

wxSize DhWordButton::MeasureText() const {
    int width = 0;
    int height = 0;
    GetTextExtent(text_, &width, &height);
    return wxSize(width, height);
}

bool DhWordButton::SetBackgroundColour(const wxColour& colour) {
    bgMode_ = BG_MODE_COLOUR;
    return wxControl::SetBackgroundColour(colour);
}

bool DhWordButton::Enable(bool enable) {
    SetState(enable ? STATE_NORMAL : STATE_DISABLED);
    return wxControl::Enable(enable);
}

wxSize DhWordButton::DoGetBestSize() const {
    return GetSize();
}

void DhWordButton::SetState(int state) {
    state_ = state;
    Refresh();
    Update();
}

void DhWordButton::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    DrawBackground(dc);
    switch (state_) {
        case STATE_HOVER:
            DrawExistBitmap(dc, enter_bitmap_[kFace]);
            break;
        case STATE_PRESSED:
        case STATE_PRESSED_ALT:
            DrawExistBitmap(dc, down_bitmap_[kFace]);
            break;
        case STATE_DISABLED:
            DrawExistBitmap(dc, disable_bitmap_);
            break;
        default:
            DrawExistBitmap(dc, normal_bitmap_[kFace]);
            break;
    }
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(text_, textX_, textY_);
}

void DhWordButton::DrawExistBitmap(wxDC& dc, const wxBitmap& bitmap) {
    const wxBitmap& face = bitmap.IsOk() ? bitmap : normal_bitmap_[kFace];
    if (face.IsOk()) {
        dc.DrawBitmap(face, 0, 0, true);
    }
}

void DhWordButton::DrawBackground(wxDC& dc) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    switch (bgMode_) {
        case BG_MODE_CROP:
        case BG_MODE_TILE:
            if (GetRect() != cutRect_) {
                cutRect_ = GetRect();
                if (bgMode_ == BG_MODE_CROP) {
                    CutBackground();
                } else {
                    TileBackground();
                }
            }
            if (background_[1].IsOk()) {
                dc.DrawBitmap(background_[1], 0, 0, false);
            }
            break;
        case BG_MODE_COLOUR:
            dc.SetBackground(wxBrush(GetBackgroundColour()));
            dc.Clear();
            break;
    }
}

void DhWordButton::CutBackground() {
    wxBitmap& source = background_[0];
    background_[1] = wxNullBitmap;
    if (!source.IsOk() || cutRect_.x < 0 || cutRect_.y < 0) {
        return;
    }
    const int width = std::min(cutRect_.width, source.GetWidth() - cutRect_.x);
    const int height = std::min(cutRect_.height, source.GetHeight() - cutRect_.y);
    if (width > 0 && height > 0) {
        background_[1] = ImageUtil::GetBackgroundImageFromPosition(source, cutRect_.x, cutRect_.y,
                                                                   width, height);
    }
}

void DhWordButton::TileBackground() {
    background_[1] = wxNullBitmap;
    if (!background_[0].IsOk() || cutRect_.width <= 0) {
        return;
    }
    const wxImage tile = background_[0].ConvertToImage();
    wxImage band = BlankImage(cutRect_.width, tile.GetHeight(), false);
    for (int x = 0; x < cutRect_.width; x += tile.GetWidth()) {
        PasteImage(band, tile, x, 0);
    }
    const int top = std::max(cutRect_.y, 0);
    const int height = std::min(cutRect_.height, band.GetHeight() - top);
    if (height > 0) {
        background_[1] = wxBitmap(band.GetSubImage(wxRect(0, top, cutRect_.width, height)));
    }
}

void DhWordButton::OnEnter(wxMouseEvent&) {
    SetState(STATE_HOVER);
}

void DhWordButton::OnLeave(wxMouseEvent&) {
    if (IsEnabled()) {
        SetState(STATE_LEFT);
    }
}

void DhWordButton::OnDown(wxMouseEvent&) {
    SetState(STATE_PRESSED);
}

void DhWordButton::OnDClick(wxMouseEvent&) {
    SetState(STATE_PRESSED);
}

void DhWordButton::OnUp(wxMouseEvent&) {
    if (state_ != STATE_PRESSED) {
        return;
    }
    SetState(STATE_RELEASED);
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    GetEventHandler()->ProcessEvent(click);
}
