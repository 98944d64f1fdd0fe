#include "bridge/task_thread.h"

#include <syslog.h>

std::atomic<unsigned> TaskThread::stopGeneration_(0);
std::atomic<int> TaskThread::running_(0);

namespace {

// The generation of the task running on this thread; a thread that runs no task never
// sees a stop.
thread_local const unsigned* gCurrentGeneration = nullptr;

}  // namespace

TaskThread::TaskThread() : TaskThread(nullptr, nullptr, nullptr, nullptr) {}

TaskThread::TaskThread(void* data, Task run, Task setup, Task teardown)
    : wxThread(wxTHREAD_DETACHED),
      data_(data),
      run_(run),
      setup_(setup),
      teardown_(teardown),
      generation_(0),
      counted_(false) {
    if (setup_ != nullptr) setup_(data_);
}

TaskThread::~TaskThread() {
    if (teardown_ != nullptr) teardown_(data_);
    // Last: once the count reaches zero a closing window may free what the task used.
    if (counted_) running_.fetch_sub(1);
}

wxThreadError TaskThread::Execute() {
    generation_ = stopGeneration_.load();
    counted_ = true;
    running_.fetch_add(1);
    wxThreadError result = Create(0);
    if (result == wxTHREAD_NO_ERROR) result = Run();
    if (result == wxTHREAD_NO_ERROR) return result;

    // A detached thread that never started does not delete itself.
    syslog(LOG_WARNING, "background task could not start a thread (error %d); running it inline",
           static_cast<int>(result));
    Entry();
    delete this;
    return result;
}

void TaskThread::Start(void* data, Task run, Task teardown) {
    (new TaskThread(data, run, nullptr, teardown))->Execute();
}

wxThread::ExitCode TaskThread::Entry() {
    const unsigned* outer = gCurrentGeneration;
    gCurrentGeneration = &generation_;
    if (run_ != nullptr) run_(data_);
    gCurrentGeneration = outer;
    return 0;
}

void TaskThread::RequestStop() {
    stopGeneration_.fetch_add(1);
}

bool TaskThread::StopRequested() {
    return gCurrentGeneration != nullptr && *gCurrentGeneration != stopGeneration_.load();
}

int TaskThread::RunningCount() {
    return running_.load();
}
