#include "window/content/message_pictures.h"

#include <wx/window.h>

#include <utility>

#include "common/image_util.h"

namespace {

const char kFilmEntry[] = "image/content/video_picture.png";
// Results that arrive between two repaints at most.
const size_t kRefreshEvery = 8;

}  // namespace

MessagePictures::MessagePictures(wxWindow* owner) : owner_(owner) {}

MessagePictures::~MessagePictures() {
    Stop();
}

void MessagePictures::Stop() {
    stop_ = true;
    if (collector_.joinable()) collector_.join();
    stop_ = false;
}

void MessagePictures::Start(std::vector<ThumbnailPool::Job> jobs) {
    Stop();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        results_.assign(jobs.size(), ThumbnailPool::Result());
        arrived_.assign(jobs.size(), 0);
    }
    bitmaps_.clear();
    bitmaps_.resize(jobs.size());
    done_ = jobs.empty();
    if (jobs.empty()) return;
    collector_ = std::thread(&MessagePictures::Collect, this, std::move(jobs));
}

void MessagePictures::Collect(std::vector<ThumbnailPool::Job> jobs) {
    ThumbnailPool pool(std::move(jobs), ThumbnailPool::WorkerCount(), &stop_);
    ThumbnailPool::Result result;
    size_t index = 0;
    while (pool.Next(&result)) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            results_[index] = std::move(result);
            arrived_[index] = 1;
        }
        ++index;
        const bool last = index == arrived_.size();
        if (last) done_ = true;
        // One repaint in flight at a time; the window asks for what has arrived by then.
        if ((last || index % kRefreshEvery == 0) && !refreshQueued_.exchange(true)) {
            owner_->CallAfter([this] {
                refreshQueued_ = false;
                owner_->Refresh();
            });
        }
    }
}

const wxBitmap* MessagePictures::Get(size_t index) {
    if (index >= bitmaps_.size()) return nullptr;
    if (bitmaps_[index]) return bitmaps_[index].get();
    ThumbnailPool::Result result;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!arrived_[index]) return nullptr;
        result = std::move(results_[index]);
    }
    if (result.outcome == ThumbnailMaker::kPicture && result.image.IsOk()) {
        bitmaps_[index] = std::make_unique<wxBitmap>(result.image);
    } else if (result.outcome == ThumbnailMaker::kVideo) {
        if (!film_.IsOk()) {
            film_ = ImageUtil::GetBitmapResource(kFilmEntry, wxBITMAP_TYPE_PNG).ConvertToImage();
        }
        if (film_.IsOk()) bitmaps_[index] = std::make_unique<wxBitmap>(film_);
    }
    return bitmaps_[index].get();
}
