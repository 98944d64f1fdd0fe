#include "bridge/load_task_obj.h"

LoadTaskObj::LoadTaskObj(Device* device, wxEvtHandler* handler, wxGrid* grid, RecordList* records,
                         int32_t kind)
    : device(device), handler(handler), grid(grid), records(records), kind(kind) {}
