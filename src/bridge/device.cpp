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
    if (withDeleted_[type] == nullptr && type == CT_SMS) {
        conversations_ = std::make_unique<ConversationsWithDeleted>(*lists_[type], *deleted_[type]);
        withDeleted_[type] = &conversations_->records;
    } else if (withDeleted_[type] == nullptr) {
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

size_t Device::WithDeletedLiveCount(int type) {
    if (WithDeleted(type) == nullptr) return 0;
    return type == CT_SMS ? conversations_->liveCount : lists_[type]->size();
}

const std::vector<std::string>* Device::WithDeletedFrom(int type) {
    if (WithDeleted(type) == nullptr) return nullptr;
    return type == CT_SMS ? &conversations_->from : &deleted_[type]->from;
}
