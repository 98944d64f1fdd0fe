#include "base/thread_stop.h"

namespace {

thread_local const std::atomic<bool>* threadStop = nullptr;

}  // namespace

void ThreadStop::Set(const std::atomic<bool>* stop) {
    threadStop = stop;
}

const std::atomic<bool>* ThreadStop::Flag() {
    return threadStop;
}

bool ThreadStop::Requested() {
    return threadStop != nullptr && threadStop->load(std::memory_order_relaxed);
}
