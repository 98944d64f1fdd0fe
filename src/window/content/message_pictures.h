/*
 * The thumbnails shown inside the bubbles of one conversation: made on a thread of their
 * own through the picture code's pool (so that scrolling never waits for a decode), kept
 * as images until a bubble on screen asks for them, then as bitmaps. The owner window is
 * refreshed as results arrive, a few at a time. Start again or the destructor stops the
 * work and joins the thread.
 */
#ifndef KELVANE_MESSAGE_PICTURES_H
#define KELVANE_MESSAGE_PICTURES_H

#include <wx/bitmap.h>
#include <wx/image.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "picture/thumbnail_pool.h"

class wxWindow;

class MessagePictures {
  public:
    explicit MessagePictures(wxWindow* owner);
    ~MessagePictures();
    MessagePictures(const MessagePictures&) = delete;
    MessagePictures& operator=(const MessagePictures&) = delete;

    // Forgets every picture and starts making the thumbnails of jobs, in order.
    void Start(std::vector<ThumbnailPool::Job> jobs);
    void Stop();

    // The thumbnail of job index: the picture, the film frame for a film, or null while it
    // is being made or when the file cannot be shown. GUI thread only.
    const wxBitmap* Get(size_t index);
    // Whether every job has its result.
    bool Done() const { return done_.load(); }

  private:
    void Collect(std::vector<ThumbnailPool::Job> jobs);

    wxWindow* owner_;
    std::thread collector_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{true};
    std::atomic<bool> refreshQueued_{false};
    std::mutex mutex_;
    std::vector<ThumbnailPool::Result> results_;  // guarded by mutex_
    std::vector<char> arrived_;                   // guarded by mutex_
    std::vector<std::unique_ptr<wxBitmap>> bitmaps_;
    wxImage film_;
};

#endif
