/*
 * The parameter record of one thumbnail load: the grid's picture list from index first on,
 * and the stop flag the content browser raises when the user leaves the screen. Made by
 * the browser, deleted by the load's run function. The flag is shared with the browser,
 * which keeps its end until the load's end event has arrived.
 */
#ifndef KELVANE_THUMBNAIL_TASK_H
#define KELVANE_THUMBNAIL_TASK_H

#include <atomic>
#include <cstddef>
#include <memory>

#include "bridge/load_task_obj.h"

class ThumbnailTask : public LoadTaskObj {
  public:
    ThumbnailTask(wxEvtHandler* handler, wxGrid* grid, RecordList* records, size_t first,
                  std::shared_ptr<std::atomic<bool>> stop);

    size_t first;  // the first picture without a place in the grid
    std::shared_ptr<std::atomic<bool>> stop;
};

#endif
