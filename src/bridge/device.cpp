#include "bridge/device.h"

Device::~Device() = default;

RecordList** Device::ListSlot(int type) {
    return KindTable::Find(type) != nullptr ? &lists_[type] : nullptr;
}

wxGrid** Device::GridSlot(int type) {
    return KindTable::Find(type) != nullptr ? &grids_[type] : nullptr;
}

DeletedList** Device::DeletedSlot(int type) {
    return KindTable::Find(type) != nullptr ? &deleted_[type] : nullptr;
}

RecordList* Device::WithDeleted(int type) {
    if (KindTable::Find(type) == nullptr || lists_[type] == nullptr || deleted_[type] == nullptr) {
        return nullptr;
    }
    if (withDeleted_[type] == nullptr) {
        auto* both = new RecordList(*lists_[type]);
        both->insert(both->end(), deleted_[type]->records.begin(), deleted_[type]->records.end());
        withDeleted_[type] = both;
    }
    return withDeleted_[type];
}

wxGrid** Device::WithDeletedGridSlot(int type) {
    return KindTable::Find(type) != nullptr ? &withDeletedGrids_[type] : nullptr;
}

int Device::ContentStatus(int type) const {
    return KindTable::Find(type) != nullptr ? statuses_[type] : 0;
}

void Device::SetContentStatus(int type, int status) {
    if (KindTable::Find(type) != nullptr) statuses_[type] = status;
}
