/*
 * What the GUI thread did while the window stood still: between two ticks of the timing
 * tool's timer it splits the time into the program's event handlers, other running on the
 * CPU (GTK's own drawing and layout, the main loop), waiting for a CPU while runnable, and
 * sleeping (waiting for the X server, a lock or a page). Linux only: it reads the thread's
 * own /proc entries, which cost a few microseconds a tick.
 */
#ifndef STALL_PROBE_H
#define STALL_PROBE_H

#include <chrono>
#include <string>

class StallProbe {
  public:
    typedef std::chrono::steady_clock Clock;

    // The share of one gap between two ticks, in ms.
    struct Gap {
        double wall = 0;      // from one tick to the next
        double late = 0;      // beyond the timer's period
        double at = 0;        // when the gap ended, ms after Start()
        double handlers = 0;  // in the program's event handlers
        double running = 0;   // on a CPU, handlers included
        double runnable = 0;  // runnable but waiting for a CPU
        double sleeping = 0;  // neither: blocked in a system call or a page fault
        long majorFaults = 0;
        long minorFaults = 0;
        std::string lastHandler;  // the last handler that ran in the gap, if any
    };

    explicit StallProbe(int periodMs);

    // Forgets the longest gap; gaps are timed from now on, "at" from this call.
    void Start();
    // Adds one outer handler's time to the gap in progress.
    void AddHandler(double ms, const std::string& what);
    // Ends the gap in progress at a tick of the timer and starts the next one.
    void Tick();
    const Gap& Longest() const { return longest_; }
    static std::string Describe(const Gap& gap);

  private:
    struct Sample {
        Clock::time_point when;
        double runningMs = 0;
        double runnableMs = 0;
        long minorFaults = 0;
        long majorFaults = 0;
    };
    static Sample Now();

    int periodMs_;
    Clock::time_point start_;
    Sample last_;
    Gap current_;
    Gap longest_;
};

#endif
