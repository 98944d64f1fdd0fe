/*
 * The workers that make the thumbnails of one picture grid: as many threads as the
 * machine has cores (at least two), each taking the next picture of the list, so that
 * decoding runs on every core while the results come out in list order, one at a time, to
 * the single thread that hands them to the grid. A stop request is seen between two
 * pictures; the pool then finishes the pictures in hand and its threads end. The pool
 * works on its own copies of the paths and touches no record and no window.
 */
#ifndef KELVANE_THUMBNAIL_POOL_H
#define KELVANE_THUMBNAIL_POOL_H

#include <wx/image.h>
#include <wx/string.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "picture/thumbnail_maker.h"

class ThumbnailPool {
  public:
    struct Job {
        std::string path;  // UTF-8
        wxString fileName;
        bool skip = false;  // already has a thumbnail: nothing to make
    };
    struct Result {
        ThumbnailMaker::Outcome outcome = ThumbnailMaker::kCannotShow;
        wxImage image;  // set for kPicture
    };

    // Starts workers threads on jobs. stop (not owned, outlives the pool) asks the pool to
    // end early when it becomes true.
    ThumbnailPool(std::vector<Job> jobs, int workers, const std::atomic<bool>* stop);
    // Stops the workers and waits for them.
    ~ThumbnailPool();

    // Waits for the result of the next job in list order; false when all were handed out
    // or a stop was requested. A skipped job gives an empty kCannotShow result.
    bool Next(Result* result);

    // Workers for this process: the cores it may run on, at least two.
    static int WorkerCount();

  private:
    void Work();
    bool Stopping() const;

    std::vector<Job> jobs_;
    std::vector<Result> results_;
    std::vector<char> ready_;
    const std::atomic<bool>* stop_;
    std::atomic<size_t> nextJob_;
    std::atomic<bool> closing_;
    size_t nextResult_;
    std::mutex mutex_;
    std::condition_variable readyChanged_;
    std::vector<std::thread> threads_;
};

#endif
