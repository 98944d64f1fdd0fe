#include "window/content/picture_grid_loads.h"

#include <wx/defs.h>

#include <algorithm>

std::shared_ptr<std::atomic<bool>> PictureGridLoads::Start(wxGrid* grid, size_t count) {
    Load& load = loads_[grid];
    load.stop = std::make_shared<std::atomic<bool>>(false);
    load.count = count;
    load.done = 0;
    load.resume = false;
    return load.stop;
}

bool PictureGridLoads::IsRunning(wxGrid* grid) const {
    return loads_.count(grid) != 0;
}

void PictureGridLoads::ResumeWhenDone(wxGrid* grid) {
    auto found = loads_.find(grid);
    if (found != loads_.end()) found->second.resume = true;
}

void PictureGridLoads::AddDone(wxGrid* grid, size_t count) {
    auto found = loads_.find(grid);
    if (found != loads_.end()) found->second.done += count;
}

bool PictureGridLoads::Finish(wxGrid* grid) {
    auto found = loads_.find(grid);
    if (found == loads_.end()) return false;
    const bool resume = found->second.resume;
    loads_.erase(found);
    return resume;
}

void PictureGridLoads::StopAll() {
    for (auto& entry : loads_) {
        entry.second.stop->store(true);
        entry.second.resume = false;
    }
}

int PictureGridLoads::Progress() const {
    size_t count = 0;
    size_t done = 0;
    for (const auto& entry : loads_) {
        count += entry.second.count;
        done += std::min(entry.second.done, entry.second.count);
    }
    return count == 0 ? 100 : static_cast<int>(done * 100 / count);
}
