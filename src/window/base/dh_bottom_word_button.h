/*
 * The toolbar's picture button: a whole state picture with its caption centred below
 * it, at a skin-given gap. It shares the mouse handling, painting and background of
 * DhWordButton; only how the face is made and where the caption sits differ.
 */
#ifndef KELVANE_DH_BOTTOM_WORD_BUTTON_H
#define KELVANE_DH_BOTTOM_WORD_BUTTON_H

#include "window/base/dh_word_button.h"

class DhBottomWordButton : public DhWordButton {
  public:
    DhBottomWordButton();

    // Keeps the three pictures whole (the widths are ignored); normal is required.
    void SetStatusBitmap(wxBitmap& normal, int leftWidth, int middleWidth, wxBitmap& hover,
                         wxBitmap& pressed) override;
    // Pixels between the picture and the caption; set before SetText.
    void SetCaptionGap(int gap) { captionGap_ = gap; }

  protected:
    // A transparent face max(caption, picture) wide holding the picture centred at the
    // top; only left (the whole picture) is used.
    wxBitmap DrawDestBitmap(const wxBitmap& left, const wxBitmap& middle,
                            const wxBitmap& right) override;
    void CalcTextX() override;
    void CalcTextY() override;

  private:
    int captionGap_;
};

#endif
