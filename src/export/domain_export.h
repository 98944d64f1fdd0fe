/*
 * Recovery of the checked items of one kind into a folder the user chose: the text kinds
 * become one HTML report each (built from the shipped template), the media kinds are
 * copied file by file. Everything runs on the export's own worker thread; its only contact
 * with the windows is the finish event. No object of this class is made.
 */
#ifndef KELVANE_DOMAIN_EXPORT_H
#define KELVANE_DOMAIN_EXPORT_H

#include "export/export_result.h"

class ExportObj;

class DomainExport {
  public:
    // Run function of the export's TaskThread; `order` is an ExportObj* that this call
    // takes over and deletes. Exports by kind, then queues a DhThreadEvent with id
    // kExportFinishedEventId (dh_thread_event.h) to the order's handler, whatever was
    // written; its payload is a new ExportResult that the receiver deletes. A report never
    // replaces an earlier file: it takes the next free numbered name. An order without an
    // output folder writes nothing. Stops between items when its task is asked to.
    static void ExportData(void* order);
    // The same export on the calling thread: what it wrote, without an event.
    static ExportResult Export(ExportObj& order);

    // Fills the order's interface texts (column titles, report name) for its kind from the
    // current catalogue. Called on the GUI thread before the export starts.
    static void PrepareTexts(ExportObj* order);

    DomainExport() = delete;
};

#endif
