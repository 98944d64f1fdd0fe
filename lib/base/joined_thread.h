/*
 * A thread that its owner joins when it goes. As a member, declared after every member the
 * thread uses, it is joined before any of them is destroyed: the order the compiler keeps.
 */
#ifndef QUARN_JOINED_THREAD_H
#define QUARN_JOINED_THREAD_H

#include <thread>
#include <utility>

class JoinedThread {
  public:
    JoinedThread() = default;
    ~JoinedThread() { Join(); }
    JoinedThread(const JoinedThread&) = delete;
    JoinedThread& operator=(const JoinedThread&) = delete;

    // Runs work on a new thread; may throw std::system_error. Only while none runs.
    template <class Work>
    void Start(Work&& work) {
        thread_ = std::thread(std::forward<Work>(work));
    }
    bool Started() const { return thread_.joinable(); }
    void Join() {
        if (thread_.joinable()) thread_.join();
    }

  private:
    std::thread thread_;
};

#endif
