/*
 * One press of Recover over several kinds: an export order per kind, run one after the
 * other on one worker into the same folder, each with its own result. The browser fills
 * the batch and hands it to the worker; the worker hands it back, results filled, with the
 * finish event, and the receiver deletes it.
 */
#ifndef KELVANE_EXPORT_BATCH_H
#define KELVANE_EXPORT_BATCH_H

#include <memory>
#include <vector>

#include "export/export_obj.h"
#include "export/export_result.h"

class wxEvtHandler;

class ExportBatch {
  public:
    wxEvtHandler* handler = nullptr;  // not owned; receives the finish event
    std::vector<std::unique_ptr<ExportObj>> orders;
    std::vector<ExportResult> results;  // one per order that ran, in the orders' order
    bool stopped = false;               // the program asked the batch to stop before its end

    // Run function of the batch's TaskThread; `batch` is an ExportBatch*. Runs each order
    // (their own handlers are not used), then queues a DhThreadEvent with id
    // kExportBatchFinishedEventId and the batch as its payload to the batch's handler, or
    // deletes the batch when it has none. Stops between orders when its task is asked to.
    static void Run(void* batch);
};

#endif
