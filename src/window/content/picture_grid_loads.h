/*
 * The thumbnail loads of the content browser's picture grids, one at most per grid: how
 * many of its pictures have arrived (for the progress bar), the stop flag its workers
 * watch (raised when the user presses Back), and whether the grid was shown again while a
 * stopped load was still winding down, so that a new load must take over once the old
 * one has ended. GUI thread only.
 */
#ifndef KELVANE_PICTURE_GRID_LOADS_H
#define KELVANE_PICTURE_GRID_LOADS_H

#include <wx/defs.h>

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>

class WXDLLIMPEXP_FWD_CORE wxGrid;

class PictureGridLoads {
  public:
    // Notes a load of count pictures into grid; returns the flag that stops it.
    std::shared_ptr<std::atomic<bool>> Start(wxGrid* grid, size_t count);
    bool IsRunning(wxGrid* grid) const;
    // The grid is wanted complete: start a new load when the running one has ended.
    void ResumeWhenDone(wxGrid* grid);
    // count more pictures of grid's load have arrived.
    void AddDone(wxGrid* grid, size_t count);
    // The load of grid has ended; true when a new load should take over.
    bool Finish(wxGrid* grid);
    // Asks every running load to stop after its current batch.
    void StopAll();
    int Running() const { return static_cast<int>(loads_.size()); }
    // Pictures arrived, in percent of the pictures of all running loads (100 when none).
    int Progress() const;

  private:
    struct Load {
        std::shared_ptr<std::atomic<bool>> stop;
        size_t count = 0;
        size_t done = 0;
        bool resume = false;
    };
    std::map<wxGrid*, Load> loads_;
};

#endif
