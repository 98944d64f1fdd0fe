#include "bridge/dh_thread_event.h"

wxIMPLEMENT_DYNAMIC_CLASS(DhThreadEvent, wxThreadEvent);

DhThreadEvent::DhThreadEvent() : DhThreadEvent(wxEVT_THREAD, wxID_ANY, nullptr) {}

DhThreadEvent::DhThreadEvent(wxEventType type, int id, void* payload)
    : wxThreadEvent(type, id), payload(payload) {}

wxEvent* DhThreadEvent::Clone() const {
    DhThreadEvent* copy = new DhThreadEvent(*this);
    copy->payload = nullptr;
    return copy;
}
