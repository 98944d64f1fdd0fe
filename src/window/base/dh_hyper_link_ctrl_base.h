/*
 * A web link whose parent's background shows behind its text. The generic link paints
 * in a window of its own, so when the parent's background picture is given (SetBg, not
 * owned) the link paints the piece of it under itself before its text.
 */
#ifndef KELVANE_DH_HYPER_LINK_CTRL_BASE_H
#define KELVANE_DH_HYPER_LINK_CTRL_BASE_H

#include <wx/hyperlink.h>

class DhHyperLinkCtrlBase : public wxGenericHyperlinkCtrl {
  public:
    DhHyperLinkCtrlBase();

    // Stores the parent's background picture (not owned) and returns it; null paints the
    // window's own background colour.
    wxBitmap* SetBg(wxBitmap* bg);
    wxBitmap* GetBg() const { return bg_; }
    bool HasTransparentBackground() override { return true; }

  private:
    void OnEraseBackground(wxEraseEvent& event);

    wxBitmap* bg_;
};

#endif
