#include "bridge/thumbnail_task.h"

#include <utility>

ThumbnailTask::ThumbnailTask(wxEvtHandler* handler, wxGrid* grid, RecordList* records, size_t first,
                             std::shared_ptr<std::atomic<bool>> stop)
    : LoadTaskObj(nullptr, handler, grid, records, -1), first(first), stop(std::move(stop)) {}
