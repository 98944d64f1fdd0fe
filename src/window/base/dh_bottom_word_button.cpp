/*
 * The face is a transparent canvas with the picture drawn onto it, so the toolbar's
 * background shows around a caption that is wider than the picture.
 */
#include "window/base/dh_bottom_word_button.h"

#include <wx/image.h>

#include <algorithm>

DhBottomWordButton::DhBottomWordButton() : captionGap_(0) {}

void DhBottomWordButton::SetStatusBitmap(wxBitmap& normal, int, int, wxBitmap& hover,
                                         wxBitmap& pressed) {
    normal_bitmap_[0] = normal;
    if (hover.IsOk()) {
        enter_bitmap_[0] = hover;
    }
    if (pressed.IsOk()) {
        down_bitmap_[0] = pressed;
    }
}

wxBitmap DhBottomWordButton::DrawDestBitmap(const wxBitmap& left, const wxBitmap&,
                                            const wxBitmap&) {
    const wxSize caption = MeasureText();
    const int width = std::max(caption.GetWidth(), left.GetWidth());
    const int height = caption.GetHeight() + textY_ + 4;
    wxImage face = BlankImage(width, height, true);
    PasteImage(face, left.ConvertToImage(), (width - left.GetWidth()) / 2, 0);
    return wxBitmap(face);
}

void DhBottomWordButton::CalcTextX() {
    const int pictureWidth = normal_bitmap_[0].GetWidth();
    const int captionWidth = MeasureText().GetWidth();
    textX_ = pictureWidth < captionWidth ? 0 : (pictureWidth - captionWidth) / 2;
}

void DhBottomWordButton::CalcTextY() {
    textY_ = normal_bitmap_[0].GetHeight() + captionGap_;
}
