// The thumbnail load of picture grids, run without windows: thumbnails keep the picture's
// proportions inside 100 x 100, unreadable pictures get the skin's substitute, and the
// grid hears of them in batches of 20 followed by one end event.

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/event.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <chrono>
#include <string>
#include <vector>

#include "bridge/dh_thread_event.h"
#include "bridge/domain_quarn.h"
#include "bridge/load_task_obj.h"
#include "bridge/photo.h"
#include "bridge/task_thread.h"
#include "fixture/backup_builder.h"

namespace {

// Collects the thumbnail events: "first:last" per batch (checking each batch record), then
// "end" for kThumbnailsDoneEventId.
class BatchCollector : public wxEvtHandler {
  public:
    BatchCollector(wxGrid* grid, RecordList* records) : grid_(grid), records_(records) {
        Bind(wxEVT_THREAD, &BatchCollector::OnThread, this);
    }

    bool WaitForEnd() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!ended() && std::chrono::steady_clock::now() < deadline) {
            wxAppConsole::GetInstance()->ProcessPendingEvents();
            if (!ended()) wxMilliSleep(2);
        }
        return ended();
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
    }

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
    TaskThread* task = new TaskThread(new LoadTaskObj(nullptr, &collector, grid, &pictures, -1),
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
    DomainQuarn::LoadImageShow(new LoadTaskObj(nullptr, &collector, nullptr, &pictures, -1));
    ASSERT_TRUE(collector.WaitForEnd());
    EXPECT_EQ(collector.log, std::vector<std::string>{"end"});
}
