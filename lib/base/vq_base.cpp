#include "base/vq_base.h"

VqBase::VqBase() : self_(this), selfCopy_(this), zero_(nullptr) {}

// A copy is a new object: its marker names its own address, not the source's.
VqBase::VqBase(const VqBase&) : VqBase() {}

VqBase& VqBase::operator=(const VqBase&) {
    return *this;
}

VqBase::~VqBase() {
    self_ = nullptr;
}

bool VqBase::IsAlive() const {
    return self_ == this && selfCopy_ == this && zero_ == nullptr;
}
