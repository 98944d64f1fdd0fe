#include "picture/thumbnail_pool.h"

#include <wx/log.h>

#include <algorithm>
#include <chrono>

#include "common/platform.h"

namespace {

// A stop request comes without a wake-up: the waiting thread looks at it this often.
const std::chrono::milliseconds kStopPoll(20);

}  // namespace

ThumbnailPool::ThumbnailPool(std::vector<Job> jobs, int workers, const std::atomic<bool>* stop)
    : jobs_(std::move(jobs)),
      results_(jobs_.size()),
      ready_(jobs_.size(), 0),
      stop_(stop),
      nextJob_(0),
      closing_(false),
      nextResult_(0) {
    const size_t count = std::min<size_t>(std::max(1, workers), std::max<size_t>(1, jobs_.size()));
    for (size_t i = 0; i < count; ++i) threads_.emplace_back(&ThumbnailPool::Work, this);
}

ThumbnailPool::~ThumbnailPool() {
    closing_ = true;
    for (std::thread& thread : threads_) thread.join();
}

int ThumbnailPool::WorkerCount() {
    return std::max(2, Platform::UsableCores());
}

bool ThumbnailPool::Stopping() const {
    return closing_ || (stop_ != nullptr && stop_->load());
}

void ThumbnailPool::Work() {
    wxLogNull quiet;  // per thread: a damaged file raises no message box
    // Every core decodes; the GUI thread still gets its turn to paint what arrives.
    Platform::LowerThreadPriority();
    while (!Stopping()) {
        const size_t index = nextJob_++;
        if (index >= jobs_.size()) return;
        Result result;
        if (!jobs_[index].skip) {
            result.outcome =
                ThumbnailMaker::Make(jobs_[index].path, jobs_[index].fileName, &result.image);
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // Pictures share their pixels by an unlocked count: this thread lets go of its
        // reference while it still holds the lock.
        results_[index] = result;
        result = Result();
        ready_[index] = 1;
        readyChanged_.notify_all();
    }
}

bool ThumbnailPool::Next(Result* result) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (nextResult_ >= jobs_.size()) return false;
    while (!ready_[nextResult_]) {
        if (Stopping()) return false;
        readyChanged_.wait_for(lock, kStopPoll);
    }
    if (Stopping()) return false;
    *result = results_[nextResult_];
    results_[nextResult_] = Result();
    ++nextResult_;
    return true;
}
