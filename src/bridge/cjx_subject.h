/*
 * The sending half of the screens' hand-over: a list of observers, in registration order,
 * each told of every message. Used on the GUI thread only; no lock.
 */
#ifndef KELVANE_CJX_SUBJECT_H
#define KELVANE_CJX_SUBJECT_H

#include <vector>

class CjxObserver;

class CjxSubject {
  public:
    virtual ~CjxSubject();

    // Appends observer (not owned); an observer added twice is told twice.
    void AddObserver(CjxObserver* observer);
    // Removes every entry equal to observer; nothing happens when it is absent.
    void RemoveObserver(CjxObserver* observer);
    // Calls AcceptMessage(this, message) on every observer, first registered first.
    virtual void Notify(void* message);

  private:
    std::vector<CjxObserver*> observers_;
};

#endif
