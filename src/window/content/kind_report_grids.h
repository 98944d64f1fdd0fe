/*
 * The content browser's report grids (the text kinds): a grid over a ReportTable of the
 * kind's records, its columns filling the width in the proportions the kind table gives,
 * its rows added fifty per batch, one batch per idle turn. wxWidgets works through its
 * whole event queue (events queued meanwhile included) before the toolkit may redraw or
 * read input, so a list of fifty thousand records queued as events at once would freeze
 * the window for a quarter of a second, while the toolkit's idle source runs below
 * redraws and input and gives them their turn between two batches. A click in a grid
 * checks its row or, for messages and notes, shows the record beside the grid.
 * GUI thread only; the browser owns this part and outlives every grid it makes.
 */
#ifndef KELVANE_KIND_REPORT_GRIDS_H
#define KELVANE_KIND_REPORT_GRIDS_H

#include <wx/event.h>
#include <wx/gdicmn.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "bridge/data_words.h"
#include "bridge/record_list.h"

class DhRecoveryKindWindow;
class ReportTable;
class WXDLLIMPEXP_FWD_CORE wxGrid;
class WXDLLIMPEXP_FWD_CORE wxGridEvent;

// One batch of report rows, sent by the browser to its own handler: extra long = first
// index, int = end index (exclusive), client data = a heap LoadTaskObj that the handler
// deletes.
wxDECLARE_EVENT(wxEVT_SHOW_REPORT, wxCommandEvent);

class KindReportGrids {
  public:
    // Rows per batch.
    static constexpr int kBatch = 50;

    // browser: the grids' parent and the handler the row batches go through.
    explicit KindReportGrids(DhRecoveryKindWindow* browser);
    // Frees the row batches that have not been handed out yet.
    ~KindReportGrids();
    KindReportGrids(const KindReportGrids&) = delete;
    KindReportGrids& operator=(const KindReportGrids&) = delete;

    // A new grid at place over records of kind, its texts in words (of generation). With
    // from, records holds liveCount live records followed by deleted ones, from[i] saying
    // where records[liveCount + i] was found (not owned, must outlive the grid): their rows
    // take the theme's colour for deleted items and a last column says where each was
    // found.
    wxGrid* Create(const wxRect& place, int kind, RecordList* records, const DataWords& words,
                   int wordsGeneration, const std::vector<std::string>* from = nullptr,
                   size_t liveCount = 0);
    // Queues the batches of rows for records[0, count) of kind into grid. They are handed
    // to the browser's handler one per idle turn, in order, so the window redraws and
    // reads input between two batches however long the list is.
    void QueueRows(wxGrid* grid, RecordList* records, unsigned long count, int kind);
    // Row batches queued and not yet handed out.
    size_t Queued() const { return batches_.size(); }
    // The table of a report grid; null for a picture grid or none.
    static ReportTable* TableOf(wxGrid* grid);

  private:
    void Init(wxGrid* grid, ReportTable* table);
    static void FitColumns(wxGrid* grid, int kind);
    // Hands the next queued row batch to the browser's handler and asks for another idle
    // turn while more remain.
    void OnIdle(wxIdleEvent& event);
    void OnShowReport(wxCommandEvent& event);
    void OnCellLeftClick(wxGridEvent& event);
    // A click on a column header: sorts by it, again the other way round.
    void OnColumnSort(wxGridEvent& event);
    // Shows the whole text of a cut cell as the grid's tooltip.
    void OnGridMotion(wxMouseEvent& event);
    // A column title its column cuts short shows whole as the header's tooltip.
    static void OnHeaderMotion(wxGrid* grid, wxMouseEvent& event);
    // Notes whether the left button is down in a grid's cell area.
    void OnGridMouse(wxMouseEvent& event);

    DhRecoveryKindWindow* browser_;
    bool mouseDown_ = false;  // a press in a grid that has not been released yet
    // Row batches waiting for their idle turn, oldest first; each owns its LoadTaskObj
    // until it is handed out.
    std::deque<std::unique_ptr<wxCommandEvent>> batches_;
};

#endif
