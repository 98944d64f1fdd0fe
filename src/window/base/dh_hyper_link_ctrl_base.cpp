/*
 * The link's background piece is painted in its erase step, so the generic control's own
 * painting of text and focus frame stays untouched.
 */
#include "window/base/dh_hyper_link_ctrl_base.h"

#include <wx/dc.h>

DhHyperLinkCtrlBase::DhHyperLinkCtrlBase() : bg_(nullptr) {
    Bind(wxEVT_ERASE_BACKGROUND, &DhHyperLinkCtrlBase::OnEraseBackground, this);
}

wxBitmap* DhHyperLinkCtrlBase::SetBg(wxBitmap* bg) {
    bg_ = bg;
    if (GetHandle() != nullptr) {
        Refresh();
    }
    return bg_;
}

void DhHyperLinkCtrlBase::OnEraseBackground(wxEraseEvent& event) {
    if (bg_ == nullptr || !bg_->IsOk() || event.GetDC() == nullptr) {
        event.Skip();
        return;
    }
    // The picture covers the parent's client area, so the piece under the link starts at
    // the link's own position.
    const wxPoint origin = GetPosition();
    event.GetDC()->DrawBitmap(*bg_, -origin.x, -origin.y, false);
}
