#include "export/export_batch.h"

#include <wx/event.h>

#include "bridge/dh_thread_event.h"
#include "bridge/task_thread.h"
#include "export/domain_export.h"

void ExportBatch::Run(void* data) {
    ExportBatch* batch = static_cast<ExportBatch*>(data);
    if (batch == nullptr) {
        return;
    }
    for (const std::unique_ptr<ExportObj>& order : batch->orders) {
        if (TaskThread::StopRequested()) {
            batch->stopped = true;
            break;
        }
        batch->results.push_back(DomainExport::Export(*order));
        if (batch->results.back().stopped) {
            batch->stopped = true;
            break;
        }
    }
    if (batch->handler != nullptr) {
        batch->handler->QueueEvent(
            new DhThreadEvent(wxEVT_THREAD, kExportBatchFinishedEventId, batch));
    } else {
        delete batch;
    }
}
