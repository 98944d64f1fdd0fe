/*
 * The stop a thread of the library answers to. Each thread the library starts (a worker
 * preparing lists, an address-book read-ahead, a path-structure builder) is given the stop
 * flag of the record it works for, and every long job it does asks that flag between its
 * steps: a query every few thousand steps, a decryption between chunks, a builder between
 * structures. A thread given none (the caller's) never stops early.
 */
#ifndef QUARN_THREAD_STOP_H
#define QUARN_THREAD_STOP_H

#include <atomic>

class ThreadStop {
  public:
    ThreadStop() = delete;

    // Makes stop the calling thread's flag (null: none). The flag must outlive the thread.
    static void Set(const std::atomic<bool>* stop);
    // The calling thread's flag, or null, to hand on to a thread it starts.
    static const std::atomic<bool>* Flag();
    // Whether the calling thread's flag is set.
    static bool Requested();
};

#endif
