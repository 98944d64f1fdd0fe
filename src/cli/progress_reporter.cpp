#include "cli/progress_reporter.h"

#include <unistd.h>

#include <cstdio>

namespace {

const size_t kBarWidth = 30;

}  // namespace

ProgressReporter::ProgressReporter(bool quiet)
    : ProgressReporter(quiet, isatty(STDERR_FILENO) == 1) {}

ProgressReporter::ProgressReporter(bool quiet, bool terminal) : enabled_(!quiet && terminal) {}

ProgressReporter::~ProgressReporter() {
    Finish();
}

void ProgressReporter::Show(const std::string& line) {
    if (!enabled_) return;
    // Clear what a longer earlier line left behind.
    std::fprintf(stderr, "\r\033[K%s", line.c_str());
    std::fflush(stderr);
    open_ = true;
}

void ProgressReporter::Step(const std::string& what, size_t done, size_t total) {
    Show("Reading " + std::to_string(done) + "/" + std::to_string(total) + ": " + what);
}

void ProgressReporter::Bar(const std::string& what, size_t done, size_t total) {
    const size_t filled = total == 0 ? kBarWidth : done * kBarWidth / total;
    Show("Copying " + what + " [" + std::string(filled, '#') +
         std::string(kBarWidth - filled, '-') + "] " + std::to_string(done) + "/" +
         std::to_string(total));
}

void ProgressReporter::Finish() {
    if (!open_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    open_ = false;
}
