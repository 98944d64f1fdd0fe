#include "service/content_preparation.h"

#include <plist/plist.h>

#include <algorithm>
#include <system_error>

#include "base/thread_stop.h"

ContentPreparation::ContentPreparation(Producer produce, std::vector<std::vector<unsigned>> groups,
                                       unsigned workers, Starting starting)
    : produce_(std::move(produce)),
      starting_(std::move(starting)),
      workerCount_(std::min<unsigned>(workers, static_cast<unsigned>(groups.size()))) {
    for (std::vector<unsigned>& kinds : groups) {
        const int group = static_cast<int>(groups_.size());
        for (unsigned kind : kinds) {
            if (kind >= slots_.size()) slots_.resize(kind + 1);
            slots_[kind].group = group;
        }
        groups_.push_back(Group{std::move(kinds)});
    }
}

ContentPreparation::~ContentPreparation() {
    Stop();
    for (Slot& slot : slots_) plist_free(slot.list);
}

// The workers are joined outside mutex_, which they need to finish their groups.
void ContentPreparation::Stop() {
    std::lock_guard<std::mutex> turn(stopping_);
    std::vector<std::thread> stopped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        stopped.swap(workers_);
    }
    for (std::thread& worker : stopped) worker.join();
}

plist_t ContentPreparation::Take(unsigned kind) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (kind >= slots_.size() || slots_[kind].group < 0) {
        lock.unlock();
        return produce_(kind);
    }
    Slot& slot = slots_[kind];
    Group& group = groups_[slot.group];
    // Claimed before the workers may start, so that none takes the group asked for now.
    if (group.hands == Hands::Nobody) group.hands = Hands::Caller;
    NoteAsked(slot);
    groupDone_.wait(lock, [&group] { return !group.preparing; });
    if (slot.prepared) {
        slot.prepared = false;
        plist_t list = slot.list;
        slot.list = nullptr;
        return list;
    }
    lock.unlock();
    return produce_(kind);
}

void ContentPreparation::NoteAsked(Slot& slot) {
    if (slot.asked) return;
    slot.asked = true;
    if (++kindsAsked_ != 2 || stop_) return;
    if (workerCount_ > 0 && starting_) starting_(&stop_);
    try {
        for (unsigned i = 0; i < workerCount_; ++i) workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
        // Fewer threads than hoped: the caller produces whatever no worker takes.
    }
}

void ContentPreparation::Work() {
    ThreadStop::Set(&stop_);
    std::unique_lock<std::mutex> lock(mutex_);
    while (Group* group = NextForWorker()) {
        group->hands = Hands::Worker;
        group->preparing = true;
        lock.unlock();
        Prepare(*group);
        lock.lock();
        group->preparing = false;
        groupDone_.notify_all();
    }
}

ContentPreparation::Group* ContentPreparation::NextForWorker() {
    if (stop_) return nullptr;
    for (Group& group : groups_) {
        if (group.hands == Hands::Nobody) return &group;
    }
    return nullptr;
}

// A kind whose producer throws stays unprepared: the caller then produces it itself and
// meets the failure where it would have without preparation.
void ContentPreparation::Prepare(const Group& group) {
    for (unsigned kind : group.kinds) {
        if (stop_) return;
        plist_t list = nullptr;
        try {
            list = produce_(kind);
        } catch (...) {
            continue;
        }
        // A stop may have cut the list short: it is never handed over.
        if (stop_) {
            plist_free(list);
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        slots_[kind].list = list;
        slots_[kind].prepared = true;
    }
}
