/*
 * The receiving half of the screens' hand-over: a screen that wants to hear from another
 * derives from this and is registered on the other's CjxSubject.
 */
#ifndef KELVANE_CJX_OBSERVER_H
#define KELVANE_CJX_OBSERVER_H

class CjxSubject;

class CjxObserver {
  public:
    virtual ~CjxObserver();

    // Called on the GUI thread by from->Notify(message); what message points to is agreed
    // between the two classes involved and is not owned by the observer.
    virtual void AcceptMessage(CjxSubject* from, void* message) = 0;
};

#endif
