#include "bridge/device.h"

Device::~Device() = default;

RecordList** Device::ListSlot(int type) {
    return KindTable::Find(type) != nullptr ? &lists_[type] : nullptr;
}

wxGrid** Device::GridSlot(int type) {
    return KindTable::Find(type) != nullptr ? &grids_[type] : nullptr;
}
