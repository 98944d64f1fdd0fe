/*
 * Progress on standard error for a person watching: which kind is being read, and a bar
 * while files are copied. It says nothing when asked to be quiet or when standard error
 * is not a terminal, so scripts and logs get only results and errors.
 */
#ifndef KELVANE_PROGRESS_REPORTER_H
#define KELVANE_PROGRESS_REPORTER_H

#include <cstddef>
#include <string>

class ProgressReporter {
  public:
    // quiet: never report. Otherwise reports only when standard error is a terminal.
    explicit ProgressReporter(bool quiet);
    ProgressReporter(bool quiet, bool terminal);
    ~ProgressReporter();

    bool enabled() const { return enabled_; }

    // "Reading 3/11: notes" on one line that each step overwrites.
    void Step(const std::string& what, size_t done, size_t total);
    // "Copying photos [#####-----]  52/100".
    void Bar(const std::string& what, size_t done, size_t total);
    // Ends the progress line, so that what follows starts on a line of its own.
    void Finish();

  private:
    void Show(const std::string& line);

    bool enabled_;
    bool open_ = false;
};

#endif
