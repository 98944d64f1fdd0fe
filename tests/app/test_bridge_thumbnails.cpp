// The thumbnail load of picture grids, run without windows: thumbnails keep the picture's
// proportions inside 100 x 100, unreadable pictures get the skin's substitute, and the
// grid hears of them in batches of 20 followed by one end event.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/event.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bridge/dh_thread_event.h"
#include "bridge/domain_quarn.h"
#include "bridge/load_task_obj.h"
#include "bridge/photo.h"
#include "bridge/task_thread.h"
#include "bridge/thumbnail_task.h"
#include "common/image_util.h"
#include "fixture/backup_builder.h"
#include "fixture/camera_files.h"
#include "fixture/wait_until.h"

namespace {

// Collects the thumbnail events: "first:last" per batch (checking each batch record), then
// "end" for kThumbnailsDoneEventId. onBatch, when set, runs after each batch.
class BatchCollector : public wxEvtHandler {
  public:
    BatchCollector(wxGrid* grid, RecordList* records) : grid_(grid), records_(records) {
        Bind(wxEVT_THREAD, &BatchCollector::OnThread, this);
    }

    // Generous: a sanitizer build on a busy machine decodes a thousand pictures slowly, and
    // a load that never ends still fails.
    bool WaitForEnd() {
        return fixture::WaitUntil([this] { return ended(); }, std::chrono::seconds(120),
                                  [] { wxAppConsole::GetInstance()->ProcessPendingEvents(); });
    }
    bool ended() const { return !log.empty() && log.back() == "end"; }

    std::vector<std::string> log;
    bool batchesWellFormed = true;

  private:
    void OnThread(wxThreadEvent& event) {
        if (event.GetId() == kThumbnailsDoneEventId) {
            log.push_back("end");
            return;
        }
        DhThreadEvent* batch = dynamic_cast<DhThreadEvent*>(&event);
        LoadTaskObj* record =
            batch != nullptr ? static_cast<LoadTaskObj*>(batch->payload) : nullptr;
        batchesWellFormed = batchesWellFormed && event.GetId() == kThumbnailBatchEventId &&
                            record != nullptr && record->grid == grid_ &&
                            record->records == records_ && record->kind == -1;
        delete record;  // the receiver owns each batch record
        log.push_back(event.GetString().utf8_string());
        if (onBatch) onBatch();
    }

  public:
    std::function<void()> onBatch;

  private:
    wxGrid* grid_;
    RecordList* records_;
};

Photo* PictureAt(const std::string& path) {
    Photo* photo = new Photo;
    photo->path = wxString::FromUTF8(path.c_str());
    return photo;
}

}  // namespace

TEST(DomainQuarnThumbnails, ProportionalThumbnailsInBatchesOfTwenty) {
    fixture::TempDir tmp;
    const std::string wide = tmp.Path("wide.png");
    const std::string tall = tmp.Path("tall.png");
    const std::string sliver = tmp.Path("sliver.png");
    ASSERT_TRUE(wxImage(200, 100).SaveFile(wide, wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(wxImage(100, 300).SaveFile(tall, wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(wxImage(1, 500).SaveFile(sliver, wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(fixture::WriteFile(tmp.Path("broken.jpg"), "not a picture"));

    RecordList pictures;
    for (int i = 0; i < 25; ++i) pictures.push_back(PictureAt(i % 2 == 0 ? wide : tall));
    static_cast<Photo*>(pictures[3])->path = wxString::FromUTF8(tmp.Path("broken.jpg").c_str());
    static_cast<Photo*>(pictures[4])->path = wxString::FromUTF8(tmp.Path("missing.png").c_str());
    static_cast<Photo*>(pictures[5])->path = wxString::FromUTF8(sliver.c_str());

    wxGrid* grid = reinterpret_cast<wxGrid*>(&pictures);  // only carried, never used
    BatchCollector collector(grid, &pictures);
    TaskThread* task = new TaskThread(new ThumbnailTask(&collector, grid, &pictures, 0, nullptr),
                                      DomainQuarn::LoadImageShow, nullptr, nullptr);
    ASSERT_EQ(task->Execute(), wxTHREAD_NO_ERROR);
    ASSERT_TRUE(collector.WaitForEnd());
    EXPECT_EQ(collector.log, (std::vector<std::string>{"0:19", "20:24", "end"}));
    EXPECT_TRUE(collector.batchesWellFormed);

    auto size = [&](int i) {
        const wxBitmap* thumbnail = static_cast<Photo*>(pictures[i])->thumbnail.get();
        return thumbnail != nullptr && thumbnail->IsOk() ? thumbnail->GetSize() : wxSize(-1, -1);
    };
    EXPECT_EQ(size(0), wxSize(100, 50));
    EXPECT_EQ(size(1), wxSize(33, 100));
    EXPECT_EQ(size(24), wxSize(100, 50));
    EXPECT_EQ(size(5), wxSize(1, 100));  // far narrower than a pixel per hundred: kept visible
    // Unreadable and missing files show the skin's substitute picture.
    const wxSize substitute = size(3);
    EXPECT_NE(substitute, wxSize(-1, -1));
    EXPECT_EQ(size(4), substitute);
    for (VqBase* picture : pictures) delete picture;
}

TEST(DomainQuarnThumbnails, EmptyPictureListOnlyReportsTheEnd) {
    RecordList pictures;
    BatchCollector collector(nullptr, &pictures);
    DomainQuarn::LoadImageShow(new ThumbnailTask(&collector, nullptr, &pictures, 0, nullptr));
    ASSERT_TRUE(collector.WaitForEnd());
    EXPECT_EQ(collector.log, std::vector<std::string>{"end"});
}

namespace {

using fixture::CameraFiles;

void RunLoad(BatchCollector& collector, RecordList& pictures, size_t first,
             std::shared_ptr<std::atomic<bool>> stop) {
    TaskThread* task =
        new TaskThread(new ThumbnailTask(&collector, nullptr, &pictures, first, std::move(stop)),
                       DomainQuarn::LoadImageShow, nullptr, nullptr);
    ASSERT_EQ(task->Execute(), wxTHREAD_NO_ERROR);
    ASSERT_TRUE(collector.WaitForEnd());
}

std::vector<std::string> Batches(size_t first, size_t total) {
    std::vector<std::string> batches;
    for (size_t at = first; at < total; at += 20)
        batches.push_back(std::to_string(at) + ":" + std::to_string(std::min(total, at + 20) - 1));
    return batches;
}

wxImage ThumbnailOf(const RecordList& pictures, size_t i) {
    const wxBitmap* bitmap = static_cast<Photo*>(pictures[i])->thumbnail.get();
    return bitmap != nullptr && bitmap->IsOk() ? bitmap->ConvertToImage() : wxImage();
}

bool SamePixels(const wxImage& a, const wxImage& b) {
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize()) return false;
    for (int y = 0; y < a.GetHeight(); y += 7)
        for (int x = 0; x < a.GetWidth(); x += 7)
            if (a.GetRed(x, y) != b.GetRed(x, y) || a.GetBlue(x, y) != b.GetBlue(x, y))
                return false;
    return true;
}

}  // namespace

TEST(DomainQuarnThumbnails, CameraFilesArriveUprightAndInListOrderFromAllWorkers) {
    fixture::TempDir tmp;
    const fixture::RgbPicture wide = CameraFiles::CornerMarked(400, 300);
    const std::string heic = CameraFiles::Heic(CameraFiles::CornerMarked(400, 200), 1, 160);
    ASSERT_FALSE(heic.empty());
    wxImage tall(200, 400);
    struct Kind {
        const char* file;
        std::string bytes;
        const char* name;
        wxSize size;  // of the thumbnail; 0 x 0 for the film and cannot-show pictures
    } kinds[] = {
        {"exif.jpg", CameraFiles::Jpeg(wide, 1, 160), "IMG_0001.JPG", wxSize(100, 75)},
        {"turned.jpg", CameraFiles::Jpeg(CameraFiles::Stored(wide, 6), 6, 0), "IMG_0002.JPG",
         wxSize(100, 75)},
        {"sideways.jpg", CameraFiles::Jpeg(wide, 8, 160), "IMG_0003.JPG", wxSize(75, 100)},
        {"picture.heic", heic, "IMG_0004.HEIC", wxSize(100, 50)},
        {"film.mov", CameraFiles::Mov(), "IMG_0005.MOV", wxSize()},
        {"damaged.jpg", CameraFiles::Jpeg(wide, 1, 0).substr(0, 200), "IMG_0006.JPG", wxSize()},
        {"screenshot.png", "", "IMG_0007.PNG", wxSize(50, 100)},
    };
    const size_t kindCount = sizeof(kinds) / sizeof(kinds[0]);
    for (Kind& kind : kinds) {
        if (kind.bytes.empty()) {
            ASSERT_TRUE(tall.SaveFile(tmp.Path(kind.file), wxBITMAP_TYPE_PNG));
        } else {
            ASSERT_TRUE(fixture::WriteFile(tmp.Path(kind.file), kind.bytes));
        }
    }
    RecordList pictures;
    for (size_t i = 0; i < 97; ++i) {
        Photo* photo = PictureAt(tmp.Path(kinds[i % kindCount].file));
        photo->fileName = kinds[i % kindCount].name;
        pictures.push_back(photo);
    }
    BatchCollector collector(nullptr, &pictures);
    RunLoad(collector, pictures, 0, nullptr);
    std::vector<std::string> expected = Batches(0, 97);
    expected.push_back("end");
    EXPECT_EQ(collector.log, expected);

    const wxImage film =
        ImageUtil::GetBitmapResource("image/content/video_picture.png", wxBITMAP_TYPE_PNG)
            .ConvertToImage();
    const wxImage cannotShow =
        ImageUtil::GetBitmapResource("image/content/unload_picture.png", wxBITMAP_TYPE_PNG)
            .ConvertToImage();
    for (size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE("picture " + std::to_string(i));
        const Kind& kind = kinds[i % kindCount];
        const wxImage thumbnail = ThumbnailOf(pictures, i);
        ASSERT_TRUE(thumbnail.IsOk());
        if (kind.size != wxSize()) {
            EXPECT_EQ(thumbnail.GetSize(), kind.size);
        } else {
            EXPECT_TRUE(
                SamePixels(thumbnail, std::string(kind.file) == "film.mov" ? film : cannotShow));
        }
    }
    // Orientation 8 turns the stored picture a quarter anticlockwise, once: its top-right
    // mark (green) comes top left.
    const wxImage sideways = ThumbnailOf(pictures, 2);
    EXPECT_GT(sideways.GetGreen(4, 4), 150);
    EXPECT_LT(sideways.GetRed(4, 4), 100);
    for (VqBase* picture : pictures) delete picture;
}

TEST(DomainQuarnThumbnails, AStoppedLoadEndsAfterWholeBatchesAndALaterOneCompletesTheList) {
    fixture::TempDir tmp;
    const std::string path = tmp.Path("big.jpg");
    ASSERT_TRUE(fixture::WriteFile(
        path, CameraFiles::Jpeg(CameraFiles::CornerMarked(1600, 1200), 1, 0, false)));
    RecordList pictures;
    for (int i = 0; i < 2000; ++i) pictures.push_back(PictureAt(path));

    // Stopped before it began: only the end.
    auto stop = std::make_shared<std::atomic<bool>>(true);
    BatchCollector stopped(nullptr, &pictures);
    ASSERT_NO_FATAL_FAILURE(RunLoad(stopped, pictures, 0, stop));
    EXPECT_EQ(stopped.log, std::vector<std::string>{"end"});

    // Stopped when the first batch arrives, as Back does.
    stop->store(false);
    BatchCollector first(nullptr, &pictures);
    first.onBatch = [stop]() { stop->store(true); };
    ASSERT_NO_FATAL_FAILURE(RunLoad(first, pictures, 0, stop));
    ASSERT_GE(first.log.size(), 2u);
    const size_t batches = first.log.size() - 1;
    ASSERT_LT(batches, 100u) << "the load was not stopped";
    std::vector<std::string> expected = Batches(0, batches * 20);
    expected.push_back("end");
    EXPECT_EQ(first.log, expected);

    // The second visit takes up where the grid stopped.
    BatchCollector second(nullptr, &pictures);
    ASSERT_NO_FATAL_FAILURE(RunLoad(second, pictures, batches * 20, nullptr));
    expected = Batches(batches * 20, 2000);
    expected.push_back("end");
    EXPECT_EQ(second.log, expected);
    for (size_t i = 0; i < pictures.size(); ++i) {
        ASSERT_EQ(ThumbnailOf(pictures, i).GetSize(), wxSize(100, 75)) << "picture " << i;
    }
    for (VqBase* picture : pictures) delete picture;
}

// A kind's live grid and the grid that adds its deleted items load the same pictures, at
// the same time when the user shows deleted items while the live thumbnails still arrive:
// each picture gets one thumbnail, and the one a grid was handed is never replaced.
TEST(DomainQuarnThumbnails, TwoLoadsOfTheSamePicturesShareOneThumbnailEach) {
    fixture::TempDir tmp;
    const std::string path = tmp.Path("picture.jpg");
    ASSERT_TRUE(fixture::WriteFile(
        path, CameraFiles::Jpeg(CameraFiles::CornerMarked(640, 480), 1, 0, false)));
    RecordList pictures;
    for (int i = 0; i < 300; ++i) pictures.push_back(PictureAt(path));
    std::vector<const wxBitmap*> handed(pictures.size(), nullptr);
    bool replaced = false;
    BatchCollector live(nullptr, &pictures);
    BatchCollector withDeleted(nullptr, &pictures);
    // Each batch's pictures as a grid's cells take them; batches arrive in order per load.
    auto note = [&](BatchCollector& collector) {
        const std::string& batch = collector.log.back();
        const size_t first = std::stoul(batch.substr(0, batch.find(':')));
        const size_t last = std::stoul(batch.substr(batch.find(':') + 1));
        for (size_t i = first; i <= last; ++i) {
            const wxBitmap* now = static_cast<Photo*>(pictures[i])->thumbnail.get();
            if (handed[i] != nullptr && handed[i] != now) replaced = true;
            handed[i] = now;
        }
    };
    live.onBatch = [&] { note(live); };
    withDeleted.onBatch = [&] { note(withDeleted); };
    for (BatchCollector* collector : {&live, &withDeleted}) {
        TaskThread* task =
            new TaskThread(new ThumbnailTask(collector, nullptr, &pictures, 0, nullptr),
                           DomainQuarn::LoadImageShow, nullptr, nullptr);
        ASSERT_EQ(task->Execute(), wxTHREAD_NO_ERROR);
    }
    ASSERT_TRUE(live.WaitForEnd());
    ASSERT_TRUE(withDeleted.WaitForEnd());
    EXPECT_FALSE(replaced);
    for (size_t i = 0; i < pictures.size(); ++i) {
        ASSERT_EQ(static_cast<Photo*>(pictures[i])->thumbnail.get(), handed[i]) << i;
        ASSERT_EQ(ThumbnailOf(pictures, i).GetSize(), wxSize(100, 75)) << i;
    }
    for (VqBase* picture : pictures) delete picture;
}
