/*
 * Parameters of one background job or one batch of rows/thumbnails: a small heap record
 * made by the content browser or a task and deleted by whoever consumes it. The record
 * owns none of what it points to.
 */
#ifndef KELVANE_LOAD_TASK_OBJ_H
#define KELVANE_LOAD_TASK_OBJ_H

#include <cstdint>

#include "bridge/record_list.h"

class Device;
class wxEvtHandler;
class wxGrid;

class LoadTaskObj {
  public:
    LoadTaskObj() = default;
    LoadTaskObj(Device* device, wxEvtHandler* handler, wxGrid* grid, RecordList* records,
                int32_t kind);

    Device* device = nullptr;
    wxEvtHandler* handler = nullptr;  // receives the job's events
    wxGrid* grid = nullptr;
    RecordList* records = nullptr;
    int32_t kind = -1;  // an iDeviceContentType, -1 when not used
};

#endif
