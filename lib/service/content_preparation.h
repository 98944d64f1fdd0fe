/*
 * The content lists of one analysed backup, prepared ahead on other cores. A caller reads
 * the kinds one after another on its one thread; once it has asked for a second kind it
 * is taken to be reading them all, and the kinds it has not yet asked for are prepared by
 * workers in the order given, while it works on the lists it already has. A caller that
 * wants a single kind thus costs nothing beyond that kind.
 *
 * Kinds that one extractor serves (calendar events and reminders, camera roll and photos)
 * form a group, and a group is only ever in one thread's hands: a worker prepares all its
 * kinds, or the caller produces them itself when it asked before any worker took the
 * group. A list is handed over once, exactly as the producer made it; asked again, it is
 * produced afresh on the caller's thread, as without preparation.
 */
#ifndef QUARN_CONTENT_PREPARATION_H
#define QUARN_CONTENT_PREPARATION_H

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "service/service.h"

class ContentPreparation {
  public:
    // Makes the list of one kind (its number); may throw, and may be called from a
    // worker and the caller at once for kinds of different groups.
    using Producer = std::function<plist_t(unsigned kind)>;

    // groups: the kinds, numbered from 0, in the order workers take them; a kind in no
    // group is always produced on the caller's thread. workers: how many threads prepare
    // at most (0: none, every list is produced when asked). starting: run on the caller's
    // thread just before the workers start, with the stop they answer to (may be empty).
    using Starting = std::function<void(const std::atomic<bool>* stop)>;
    ContentPreparation(Producer produce, std::vector<std::vector<unsigned>> groups,
                       unsigned workers, Starting starting = nullptr);
    // Stops the workers and frees the lists never handed over.
    ~ContentPreparation();
    ContentPreparation(const ContentPreparation&) = delete;
    ContentPreparation& operator=(const ContentPreparation&) = delete;

    // The list of kind, owned by the caller from now on: the prepared one, waiting while a
    // worker still prepares its group, or one produced now on this thread.
    plist_t Take(unsigned kind);

    // Stops the workers and waits for them: a query under way stops within a few
    // thousand steps. No worker starts after it, whichever thread asks for lists; lists
    // not yet prepared are then produced when asked for. May be called from any thread,
    // also while another takes lists; a second call waits like the first.
    void Stop();

    // The flag Stop sets: the stop of the workers, and of every thread that works for the
    // same record (ThreadStop). Lives as long as this object.
    const std::atomic<bool>* StopFlag() const { return &stop_; }

  private:
    enum class Hands { Nobody, Worker, Caller };
    struct Group {
        std::vector<unsigned> kinds;
        Hands hands = Hands::Nobody;
        bool preparing = false;  // a worker is at it now
    };
    struct Slot {
        int group = -1;
        bool asked = false;
        bool prepared = false;  // list holds what the worker made, null included
        plist_t list = nullptr;
    };

    void NoteAsked(Slot& slot);
    void Work();
    Group* NextForWorker();
    void Prepare(const Group& group);

    Producer produce_;
    Starting starting_;
    std::vector<Group> groups_;
    std::vector<Slot> slots_;
    unsigned workerCount_;
    unsigned kindsAsked_ = 0;
    std::mutex mutex_;  // guards everything above and workers_
    std::condition_variable groupDone_;
    std::atomic<bool> stop_{false};  // set under mutex_, read anywhere
    std::vector<std::thread> workers_;
    std::mutex stopping_;  // one Stop at a time, so that each returns with the workers gone
};

#endif
