/*
 * The timing tool's hand on the conversation view: from the top it turns the mouse wheel
 * down to the bottom and back up, then jumps a few pages down and up, as a reader skimming
 * a long conversation does. The wheel's notches come through the display server and the
 * page jumps are queued as the scroll bar's events, so the view handles each in its own
 * turn of the event loop and the stopwatch times it like any other handler.
 */
#ifndef CONVERSATION_SCROLL_H
#define CONVERSATION_SCROLL_H

#include <cstddef>

class DhKindMessageWindow;
typedef struct _XDisplay Display;

class ConversationScroll {
  public:
    explicit ConversationScroll(DhKindMessageWindow* view);
    ~ConversationScroll();
    ConversationScroll(const ConversationScroll&) = delete;
    ConversationScroll& operator=(const ConversationScroll&) = delete;

    // Opens the display and moves the pointer over the view; false without a display.
    bool Ready();
    // Queues the next few notches or one page jump; false once the round trip is over.
    bool Step();
    size_t Notches() const { return notches_; }
    size_t Jumps() const { return jumps_; }

  private:
    enum Phase { kDown, kUp, kPageDown, kPageUp, kOver };

    // Whether the wheel has reached the end it turns to.
    bool AtEnd(bool down);
    // kNotchesPerStep notches of the wheel, down or up.
    void Turn(bool down);
    void Jump(bool down);
    int Position() const;

    DhKindMessageWindow* view_;
    Display* display_;  // an own connection to the display server, for the test extension
    Phase phase_;
    int last_;     // the position at the step before, -1 at a phase's start
    int unmoved_;  // steps the position has not changed
    size_t notches_;
    size_t jumps_;
    int jumpsLeft_;
};

#endif
