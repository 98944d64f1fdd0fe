#include "bridge/device.h"

#include "bridge/kind_table.h"

Device::~Device() = default;

RecordList** Device::ListSlot(int type) {
    const KindDescriptor* kind = KindTable::Find(type);
    return kind != nullptr ? &(this->*(kind->list)) : nullptr;
}

wxGrid** Device::GridSlot(int type) {
    const KindDescriptor* kind = KindTable::Find(type);
    return kind != nullptr ? &(this->*(kind->grid)) : nullptr;
}
