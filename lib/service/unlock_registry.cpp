#include "service/unlock_registry.h"

#include <map>
#include <mutex>

#include "protection/unlocked_backup.h"

namespace {

struct Table {
    std::mutex mutex;
    std::map<const BackupDevice*, std::shared_ptr<UnlockedBackup>> states;
    std::map<const BackupDevice*, std::shared_ptr<std::atomic<bool>>> unlocking;
};

Table& TheTable() {
    static Table table;
    return table;
}

}  // namespace

void UnlockRegistry::Put(const BackupDevice* device, std::unique_ptr<UnlockedBackup> unlocked) {
    std::shared_ptr<UnlockedBackup> shared(std::move(unlocked));
    std::shared_ptr<UnlockedBackup> previous;
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    // The old state is released after the lock, whenever its last reader lets go.
    previous = std::move(table.states[device]);
    table.states[device] = std::move(shared);
}

std::shared_ptr<UnlockedBackup> UnlockRegistry::Find(const BackupDevice* device) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.states.find(device);
    return found != table.states.end() ? found->second : nullptr;
}

void UnlockRegistry::Forget(const BackupDevice* device) {
    std::shared_ptr<UnlockedBackup> dropped;
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.states.find(device);
    if (found == table.states.end()) return;
    dropped = std::move(found->second);
    table.states.erase(found);
}

std::shared_ptr<std::atomic<bool>> UnlockRegistry::BeginUnlock(const BackupDevice* device) {
    auto stop = std::make_shared<std::atomic<bool>>(false);
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.unlocking[device] = stop;
    return stop;
}

void UnlockRegistry::EndUnlock(const BackupDevice* device) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.unlocking.erase(device);
}

bool UnlockRegistry::StopUnlock(const BackupDevice* device) {
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.unlocking.find(device);
    if (found == table.unlocking.end()) return false;
    found->second->store(true, std::memory_order_relaxed);
    return true;
}

std::shared_ptr<UnlockedBackup> UnlockRegistry::FindListing(const std::string& storedPath) {
    for (const std::shared_ptr<UnlockedBackup>& state : All()) {
        if (state->Lists(storedPath)) return state;
    }
    return nullptr;
}

std::vector<std::shared_ptr<UnlockedBackup>> UnlockRegistry::All() {
    std::vector<std::shared_ptr<UnlockedBackup>> all;
    Table& table = TheTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (const auto& entry : table.states) all.push_back(entry.second);
    return all;
}
