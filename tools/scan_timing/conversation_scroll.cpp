/*
 * The toolkit scrolls a window by the wheel itself (its scroll bar takes the notch), so
 * the notches are real button presses of the display server's test extension with the
 * pointer over the view, not events made inside the program. A fast turn of the wheel
 * delivers several notches before the window repaints, so several go out a step.
 */
#include "conversation_scroll.h"

#include <wx/event.h>

#include "window/content/dh_kind_message_window.h"

// Last: Xlib's macros (None, True, Status) would change the toolkit's headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

const int kNotchesPerStep = 5;
const int kPageJumps = 5;
const int kPatience = 200;  // steps
// The X buttons of the wheel turned away from and towards the user.
const unsigned kWheelUp = 4;
const unsigned kWheelDown = 5;

}  // namespace

ConversationScroll::ConversationScroll(DhKindMessageWindow* view)
    : view_(view),
      display_(XOpenDisplay(nullptr)),
      phase_(kDown),
      last_(-1),
      unmoved_(0),
      notches_(0),
      jumps_(0),
      jumpsLeft_(kPageJumps) {}

ConversationScroll::~ConversationScroll() {
    if (display_ != nullptr) XCloseDisplay(display_);
}

bool ConversationScroll::Ready() {
    if (display_ == nullptr) return false;
    const wxSize size = view_->GetClientSize();
    const wxPoint centre =
        view_->ClientToScreen(wxPoint(size.GetWidth() / 2, size.GetHeight() / 2));
    XTestFakeMotionEvent(display_, -1, centre.x, centre.y, CurrentTime);
    XFlush(display_);
    return true;
}

int ConversationScroll::Position() const {
    int x = 0;
    int y = 0;
    view_->GetViewStart(&x, &y);
    return y;
}

bool ConversationScroll::AtEnd(bool down) {
    int x = 0;
    int unit = 0;
    view_->GetScrollPixelsPerUnit(&x, &unit);
    const int bottom =
        unit > 0 ? (view_->GetVirtualSize().GetHeight() - view_->GetClientSize().GetHeight()) / unit
                 : 0;
    const int position = Position();
    // The notches of a step reach the view over the next few ticks; a position that stays
    // put much longer than that means the wheel can go no further.
    unmoved_ = position == last_ ? unmoved_ + 1 : 0;
    last_ = position;
    return (down ? position >= bottom : position <= 0) || unmoved_ > kPatience;
}

void ConversationScroll::Turn(bool down) {
    for (int i = 0; i < kNotchesPerStep; ++i) {
        XTestFakeButtonEvent(display_, down ? kWheelDown : kWheelUp, True, CurrentTime);
        XTestFakeButtonEvent(display_, down ? kWheelDown : kWheelUp, False, CurrentTime);
        ++notches_;
    }
    XFlush(display_);
}

void ConversationScroll::Jump(bool down) {
    wxScrollWinEvent* event = new wxScrollWinEvent(
        down ? wxEVT_SCROLLWIN_PAGEDOWN : wxEVT_SCROLLWIN_PAGEUP, 0, wxVERTICAL);
    event->SetEventObject(view_);
    wxQueueEvent(view_->GetEventHandler(), event);
    ++jumps_;
}

bool ConversationScroll::Step() {
    switch (phase_) {
        case kDown:
        case kUp:
            if (AtEnd(phase_ == kDown)) {
                phase_ = phase_ == kDown ? kUp : kPageDown;
                last_ = -1;
                unmoved_ = 0;
                return true;
            }
            Turn(phase_ == kDown);
            return true;
        case kPageDown:
        case kPageUp:
            Jump(phase_ == kPageDown);
            if (--jumpsLeft_ == 0) {
                jumpsLeft_ = kPageJumps;
                phase_ = phase_ == kPageDown ? kPageUp : kOver;
            }
            return true;
        case kOver:
            return false;
    }
    return false;
}
