/*
 * A label that lets its parent's background show through around its text (the About
 * box's product and notice lines). It remembers the parent's background picture for
 * windows that need to paint it themselves; the label never owns it.
 */
#ifndef KELVANE_DH_STATIC_TEXT_BASE_H
#define KELVANE_DH_STATIC_TEXT_BASE_H

#include <wx/stattext.h>

class DhStaticTextBase : public wxStaticText {
  public:
    DhStaticTextBase() : bg_(nullptr) {}

    // Stores the parent's background picture (not owned) and returns it.
    wxBitmap* SetBg(wxBitmap* bg) { return bg_ = bg; }
    wxBitmap* GetBg() const { return bg_; }
    bool HasTransparentBackground() override { return true; }

  private:
    wxBitmap* bg_;
};

#endif
