#include "export/export_batch.h"

#include <wx/event.h>

#include "bridge/dh_thread_event.h"
#include "bridge/task_thread.h"
#include "common/string_util.h"
#include "export/domain_export.h"
#include "export/export_manifest.h"

void ExportBatch::Run(void* data) {
    ExportBatch* batch = static_cast<ExportBatch*>(data);
    if (batch == nullptr) {
        return;
    }
    // One manifest for everything the batch writes into its folder.
    ExportManifest manifest;
    bool wrote = false;
    for (const std::unique_ptr<ExportObj>& order : batch->orders) {
        order->manifest = &manifest;
        if (TaskThread::StopRequested()) {
            batch->stopped = true;
            break;
        }
        batch->results.push_back(DomainExport::Export(*order));
        order->manifest = nullptr;
        const ExportResult& done = batch->results.back();
        wrote = wrote || done.written > 0 || !done.report.empty();
        if (done.stopped) {
            batch->stopped = true;
            break;
        }
    }
    if (wrote && !batch->orders.empty()) {
        manifest.Write(StringUtil::ToUtf8(batch->orders.front()->outputFolder));
    }
    if (batch->handler != nullptr) {
        batch->handler->QueueEvent(
            new DhThreadEvent(wxEVT_THREAD, kExportBatchFinishedEventId, batch));
    } else {
        delete batch;
    }
}
