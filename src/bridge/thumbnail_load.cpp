#include "bridge/thumbnail_load.h"

#include <wx/bitmap.h>
#include <wx/event.h>

#include <mutex>
#include <vector>

#include "bridge/dh_thread_event.h"
#include "bridge/photo.h"
#include "bridge/thumbnail_task.h"
#include "common/image_util.h"
#include "common/string_util.h"
#include "picture/thumbnail_pool.h"

namespace {

const char kCannotShowEntry[] = "image/content/unload_picture.png";
const char kVideoEntry[] = "image/content/video_picture.png";

// The two skin pictures, decoded once per load and only when a picture needs them. Every
// picture gets its own bitmap made from them: the grid owns and frees each one.
class StandIns {
  public:
    wxBitmap* For(ThumbnailMaker::Outcome outcome) {
        wxImage& image = outcome == ThumbnailMaker::kVideo ? video_ : cannotShow_;
        if (!image.IsOk()) {
            image = ImageUtil::GetBitmapResource(
                        outcome == ThumbnailMaker::kVideo ? kVideoEntry : kCannotShowEntry,
                        wxBITMAP_TYPE_PNG)
                        .ConvertToImage();
        }
        return new wxBitmap(image);
    }

  private:
    wxImage cannotShow_;
    wxImage video_;
};

// Two grids can load the same pictures at once (a kind's live grid and the grid that adds
// its deleted items share the live pictures), and a cell of either may already draw a
// thumbnail: a picture's thumbnail is read and set under this lock, and once set it is
// never replaced.
std::mutex& ThumbnailsLock() {
    static std::mutex lock;
    return lock;
}

void QueueBatch(const ThumbnailTask& task, size_t first, size_t last) {
    DhThreadEvent* event =
        new DhThreadEvent(wxEVT_THREAD, kThumbnailBatchEventId,
                          new LoadTaskObj(nullptr, nullptr, task.grid, task.records, -1));
    event->SetString(wxString::Format("%d:%d", static_cast<int>(first), static_cast<int>(last)));
    task.handler->QueueEvent(event);
}

std::vector<ThumbnailPool::Job> Jobs(const ThumbnailTask& task) {
    std::vector<ThumbnailPool::Job> jobs;
    std::lock_guard<std::mutex> hold(ThumbnailsLock());
    for (size_t i = task.first; i < task.records->size(); ++i) {
        const Photo* photo = static_cast<const Photo*>((*task.records)[i]);
        ThumbnailPool::Job job;
        job.skip = photo->thumbnail != nullptr;
        if (!job.skip) {
            job.path = StringUtil::ToUtf8(photo->path);
            job.fileName = photo->fileName;
        }
        jobs.push_back(std::move(job));
    }
    return jobs;
}

}  // namespace

void ThumbnailLoad::Run(const ThumbnailTask& task) {
    const size_t total = task.records->size();
    size_t done = task.first;
    if (done < total) {
        ThumbnailPool pool(Jobs(task), ThumbnailPool::WorkerCount(), task.stop.get());
        StandIns standIns;
        size_t batchStart = done;
        ThumbnailPool::Result result;
        while (pool.Next(&result)) {
            Photo* photo = static_cast<Photo*>((*task.records)[done]);
            {
                std::lock_guard<std::mutex> hold(ThumbnailsLock());
                if (!photo->thumbnail) {
                    photo->thumbnail.reset(result.outcome == ThumbnailMaker::kPicture
                                               ? new wxBitmap(result.image)
                                               : standIns.For(result.outcome));
                }
            }
            result = ThumbnailPool::Result();
            ++done;
            if (done - batchStart == kBatch || done == total) {
                QueueBatch(task, batchStart, done - 1);
                batchStart = done;
            }
        }
    }
    wxThreadEvent* end = new wxThreadEvent(wxEVT_THREAD, kThumbnailsDoneEventId);
    end->SetPayload(task.grid);
    task.handler->QueueEvent(end);
}
