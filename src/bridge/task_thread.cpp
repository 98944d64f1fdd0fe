#include "bridge/task_thread.h"

#include <syslog.h>

TaskThread::TaskThread() : TaskThread(nullptr, nullptr, nullptr, nullptr) {}

TaskThread::TaskThread(void* data, Task run, Task setup, Task teardown)
    : wxThread(wxTHREAD_DETACHED), data_(data), run_(run), setup_(setup), teardown_(teardown) {
    if (setup_ != nullptr) setup_(data_);
}

TaskThread::~TaskThread() {
    if (teardown_ != nullptr) teardown_(data_);
}

wxThreadError TaskThread::Execute() {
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
    if (run_ != nullptr) run_(data_);
    return 0;
}
