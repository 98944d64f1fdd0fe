/*
 * The program's own application object with a stopwatch around every event handler and
 * a driver that does what a user does on a large backup: Start Scan on the first backup,
 * then open contacts, messages (and one conversation), call history and the camera roll,
 * each until its grid is full, and types a search into the messages and calls grids and
 * sorts them. It reports the time from Start Scan to the eleventh count,
 * the time each grid took to fill, the longest single handler the GUI thread ran while
 * the counts, rows and thumbnails arrived, the longest the window stood still while the
 * counts arrived with what the GUI thread did then, and the peak memory; then it ends the
 * program.
 * The driver's own steps run from a timer and are timed like handlers.
 * In the conversation mode the backup holds one long conversation: the driver opens
 * messages and that conversation, then scrolls its bubbles from top to bottom and back
 * (ConversationScroll) and reports the longest handlers and stand-still of the scrolling.
 */
#ifndef SCAN_TIMING_APP_H
#define SCAN_TIMING_APP_H

#include <wx/timer.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "conversation_scroll.h"
#include "shell/main_app.h"
#include "stall_probe.h"

class MainFrameIDeviceBackup;

class ScanTimingApp : public MainApp {
  public:
    typedef std::chrono::steady_clock Clock;

    ScanTimingApp();
    // Chooses the conversation mode; before the application runs.
    static void SetConversationMode(bool on) { conversationMode_ = on; }

    bool OnInit() override;
    int OnRun() override;
    void CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor,
                          wxEvent& event) const override;

  private:
    // One timed piece of GUI-thread work.
    struct Span {
        double ms = 0;
        std::string what;
    };
    enum Step { kWaitList, kWaitCounts, kShowKind, kWaitKind, kScroll, kDone };

    void OnTick(wxTimerEvent& event);
    void Record(double ms, const std::string& what) const;
    static size_t KindCount();
    // The kind the driver shows index-th.
    static int KindAt(size_t index);
    void PrintCounts() const;
    void ShowNextKind();
    bool KindFilled() const;
    // Types a query into the search field a keystroke at a time, clears it, then sorts
    // the grid on show by its date column both ways, printing each step's time.
    void TimeSearchAndSort(int kind) const;
    // Prints the slowest handlers and the longest stand-still of the steps so far under
    // heading, then forgets them.
    void PrintLongest(const char* heading);
    // One step of the scrolling; the figures once it is over.
    void Scroll();
    void Finish(bool ok);

    static bool conversationMode_;

    wxTimer timer_;
    Step step_;
    size_t kindIndex_;
    MainFrameIDeviceBackup* frame_;
    Clock::time_point scanStart_;
    Clock::time_point kindStart_;
    Clock::time_point lastTick_;
    int result_;
    // The longest time between two timer ticks beyond their period after the counts: the
    // GUI thread was busy without returning to its loop.
    double longestStall_;
    int stallKind_;  // the kind whose grid was filling at the longest stall
    std::unique_ptr<ConversationScroll> scroll_;
    Clock::time_point scrollStart_;

    // Written by the stopwatch, which runs in const context.
    mutable int depth_;
    mutable int loaded_;
    mutable Clock::time_point countsDone_;
    mutable std::vector<Span> longest_;  // the slowest handlers, slowest first
    mutable Span longestLoad_;           // the slowest while the counts arrived
    mutable StallProbe loadStalls_;      // the window's stand-stills while the counts arrived
};

#endif
