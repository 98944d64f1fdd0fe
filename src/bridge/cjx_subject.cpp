#include "bridge/cjx_subject.h"

#include <algorithm>

#include "bridge/cjx_observer.h"

CjxSubject::~CjxSubject() = default;

void CjxSubject::AddObserver(CjxObserver* observer) {
    observers_.push_back(observer);
}

void CjxSubject::RemoveObserver(CjxObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void CjxSubject::Notify(void* message) {
    // A copy, so an observer that (un)registers while being told does not upset the walk.
    const std::vector<CjxObserver*> observers = observers_;
    for (CjxObserver* observer : observers) observer->AcceptMessage(this, message);
}
