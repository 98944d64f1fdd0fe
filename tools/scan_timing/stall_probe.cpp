#include "stall_probe.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

double MsBetween(StallProbe::Clock::time_point from, StallProbe::Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

StallProbe::StallProbe(int periodMs) : periodMs_(periodMs) {}

StallProbe::Sample StallProbe::Now() {
    Sample sample;
    sample.when = Clock::now();
    // Nanoseconds on a CPU, nanoseconds runnable on a run queue, time slices.
    std::ifstream schedule("/proc/thread-self/schedstat");
    double runningNs = 0;
    double runnableNs = 0;
    if (schedule >> runningNs >> runnableNs) {
        sample.runningMs = runningNs / 1e6;
        sample.runnableMs = runnableNs / 1e6;
    }
    // Fields 10 and 12 of stat, after the name in parentheses (which may hold spaces).
    std::ifstream stat("/proc/thread-self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close != std::string::npos) {
        std::istringstream fields(text.substr(close + 2));
        std::string skip;  // fields 3 to 9, then minflt, cminflt, majflt
        long childMinorFaults = 0;
        fields >> skip >> skip >> skip >> skip >> skip >> skip >> skip >> sample.minorFaults >>
            childMinorFaults >> sample.majorFaults;
    }
    return sample;
}

void StallProbe::Start() {
    start_ = Clock::now();
    longest_ = Gap();
    current_ = Gap();
    last_ = Now();
}

void StallProbe::AddHandler(double ms, const std::string& what) {
    current_.handlers += ms;
    current_.lastHandler = what;
}

void StallProbe::Tick() {
    const Sample now = Now();
    const double wall = MsBetween(last_.when, now.when);
    current_.wall = wall;
    current_.late = wall - periodMs_;
    current_.at = MsBetween(start_, now.when);
    current_.running = now.runningMs - last_.runningMs;
    current_.runnable = now.runnableMs - last_.runnableMs;
    current_.sleeping = wall - current_.running - current_.runnable;
    current_.minorFaults = now.minorFaults - last_.minorFaults;
    current_.majorFaults = now.majorFaults - last_.majorFaults;
    if (current_.late > longest_.late) longest_ = current_;
    current_ = Gap();
    last_ = now;
}

std::string StallProbe::Describe(const Gap& gap) {
    char text[512];
    std::snprintf(text, sizeof(text),
                  "%.1f ms late at %.0f ms; of the %.1f ms the GUI thread ran %.1f ms (%.1f ms "
                  "in handlers), waited for a CPU %.1f ms, slept %.1f ms; page faults %ld minor, "
                  "%ld major%s%s",
                  gap.late, gap.at, gap.wall, gap.running, gap.handlers, gap.runnable, gap.sleeping,
                  gap.minorFaults, gap.majorFaults,
                  gap.lastHandler.empty() ? "" : "; last handler: ", gap.lastHandler.c_str());
    return text;
}
