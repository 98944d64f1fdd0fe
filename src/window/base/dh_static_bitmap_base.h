/*
 * A picture control that lets its parent's background show through where the picture
 * is transparent (the About box's logo). It remembers the parent's background picture
 * (not owned) for windows that paint it themselves.
 */
#ifndef KELVANE_DH_STATIC_BITMAP_BASE_H
#define KELVANE_DH_STATIC_BITMAP_BASE_H

#include <wx/statbmp.h>

class DhStaticBitmapBase : public wxStaticBitmap {
  public:
    DhStaticBitmapBase() : bg_(nullptr) {}

    // Stores the parent's background picture (not owned) and returns it.
    wxBitmap* SetBg(wxBitmap* bg) { return bg_ = bg; }
    wxBitmap* GetBg() const { return bg_; }
    bool HasTransparentBackground() override { return true; }

  private:
    wxBitmap* bg_;
};

#endif
