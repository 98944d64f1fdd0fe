// The picture grid as a camera roll fills it: Back stays usable while thumbnails arrive
// and stops them, the grid keeps what arrived and a second visit completes it in list
// order (also when that visit comes before the stopped load has wound down), and the
// "Also save HEIC pictures as JPEG" box sits beside Check All on picture grids only and
// is remembered.

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/grid.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bridge/cjx_observer.h"
#include "bridge/device.h"
#include "bridge/photo.h"
#include "common/domain_face.h"
#include "common/image_util.h"
#include "common/string_util.h"
#include "fixture/backup_builder.h"
#include "fixture/camera_files.h"
#include "gui_test_support.h"
#include "picture/picture_copy_option.h"
#include "window/base/dh_photo_check_cell_render.h"
#include "window/base/dh_tree_ctrl.h"
#include "window/base/dh_word_button.h"
#include "window/content/dh_recovery_kind_window.h"

namespace {

class NoListScreen : public CjxObserver {
  public:
    void AcceptMessage(CjxSubject*, void*) override {}
};

// A loaded device whose camera roll holds count copies of one camera picture.
struct CameraRollDevice {
    CameraRollDevice(const std::string& path, int count) {
        for (int kind = 0; kind < TreeCtrlIcon_Count; ++kind) {
            *device.ListSlot(kind) = new RecordList();
        }
        for (int i = 0; i < count; ++i) {
            Photo* photo = new Photo();
            photo->path = wxString::FromUTF8(path);
            photo->fileName = wxString::Format("IMG_%04d.JPG", i);
            pictures().push_back(photo);
        }
    }
    ~CameraRollDevice() {
        for (int kind = 0; kind < TreeCtrlIcon_Count; ++kind) {
            for (VqBase* record : **device.ListSlot(kind)) delete record;
            delete *device.ListSlot(kind);
        }
    }
    RecordList& pictures() { return **device.ListSlot(TreeCtrlIcon_CameraRoll); }
    Device device;
};

class PictureGridTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const wxRect place = *DomainFace::GetEntry("/face/kindwindow");
        source_ = ImageUtil::GetBitmapResource("image/base/bg2.png", wxBITMAP_TYPE_PNG);
        background_ = ImageUtil::GetBackgroundImageFromPosition(source_, place.x, place.y,
                                                                place.width, place.height);
        frame_ = new wxFrame(nullptr, wxID_ANY, "pictures", wxPoint(0, 0), wxDefaultSize);
        frame_->SetClientSize(place.GetSize());
        window_ = new DhRecoveryKindWindow();
        ASSERT_TRUE(window_->Create(&background_, frame_, 1, wxPoint(0, 0), place.GetSize(),
                                    wxBORDER_NONE));
        window_->AddObserver(&list_);
        frame_->Show();
        ASSERT_TRUE(fixture::WriteFile(
            camera_,
            fixture::CameraFiles::Jpeg(
                fixture::CameraFiles::Stored(fixture::CameraFiles::CornerMarked(1600, 1200), 6), 6,
                0)));
        guitest::Settle();
    }
    void TearDown() override {
        // No worker may post into a destroyed screen.
        EXPECT_TRUE(guitest::WaitFor(
            "every worker of the screen to end", [this] { return window_->GetPending() == 0; },
            60000));
        guitest::Settle();
        frame_->Destroy();
        guitest::Settle();
        devices_.clear();
    }
    CameraRollDevice& NewDevice(int count) {
        devices_.push_back(std::make_unique<CameraRollDevice>(camera_, count));
        return *devices_.back();
    }
    void ShowCameraRoll(CameraRollDevice& loaded) {
        window_->Show();
        window_->AcceptMessage(nullptr, &loaded.device);
        DhTreeCtrl* tree = window_->GetTree();
        tree->SelectItem(window_->GetKindNode(TreeCtrlIcon_Contact));
        tree->SelectItem(window_->GetKindNode(TreeCtrlIcon_CameraRoll));
    }
    void Back() {
        DhWordButton* back = window_->GetBackButton();
        wxCommandEvent press(wxEVT_BUTTON, back->GetId());
        press.SetEventObject(back);
        back->GetEventHandler()->ProcessEvent(press);
    }
    // Every picture in its cell, in list order, upright (stored sideways, 1200 x 1600).
    void ExpectComplete(CameraRollDevice& loaded) {
        wxGrid* grid = loaded.device.cameraRollGrid;
        ASSERT_NE(grid, nullptr);
        const RecordList& pictures = loaded.pictures();
        ASSERT_EQ(grid->GetNumberRows(), static_cast<int>(pictures.size() / 5));
        for (size_t i = 0; i < pictures.size(); ++i) {
            DhPhotoCheckCellRender* cell = DhRecoveryKindWindow::CheckCell(
                grid, static_cast<int>(i / 5), static_cast<int>(i % 5));
            ASSERT_NE(cell, nullptr) << i;
            const Photo* photo = static_cast<const Photo*>(pictures[i]);
            ASSERT_EQ(cell->text, photo->fileName) << i;
            ASSERT_EQ(cell->bitmap, photo->thumbnail.get()) << i;
            ASSERT_EQ(photo->thumbnail->GetSize(), wxSize(100, 75)) << i;
        }
    }

    fixture::TempDir tmp_;
    const std::string camera_ = tmp_.Path("camera.jpg");
    wxBitmap source_;
    wxBitmap background_;
    wxFrame* frame_ = nullptr;
    DhRecoveryKindWindow* window_ = nullptr;
    NoListScreen list_;
    std::vector<std::unique_ptr<CameraRollDevice>> devices_;
};

}  // namespace

TEST_F(PictureGridTest, BackStopsTheThumbnailsAndASecondVisitCompletesTheGrid) {
    const int kPictures = 3000;
    for (bool waitForTheStop : {true, false}) {
        SCOPED_TRACE(waitForTheStop ? "second visit after the stop" : "second visit at once");
        CameraRollDevice& loaded = NewDevice(kPictures);
        ShowCameraRoll(loaded);
        wxGrid* grid = loaded.device.cameraRollGrid;
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(guitest::WaitFor(
            "the first thumbnails", [&] { return grid->GetNumberRows() > 0; }, 20000));
        EXPECT_TRUE(window_->GetBackButton()->IsEnabled());
        EXPECT_LT(window_->GetGauge()->GetValue(), 100);
        Back();
        EXPECT_FALSE(window_->IsShown());
        if (waitForTheStop) {
            ASSERT_TRUE(guitest::WaitFor(
                "the stopped load to end", [&] { return window_->GetThumbnailLoads() == 0; },
                20000));
            const int rows = grid->GetNumberRows();
            EXPECT_LT(rows, kPictures / 5) << "the load ran to its end";
            EXPECT_EQ(rows % 4, 0) << "only whole batches of 20 arrive";
        }
        ShowCameraRoll(loaded);
        ASSERT_TRUE(guitest::WaitFor(
            "the grid to be complete", [&] { return window_->GetPending() == 0; }, 60000));
        guitest::Settle();
        ExpectComplete(loaded);
        EXPECT_EQ(window_->GetGauge()->GetValue(), 100);
        Back();
    }
}

TEST_F(PictureGridTest, HeicJpegBoxSitsBesideCheckAllOnPictureGridsAndIsRemembered) {
    std::remove(StringUtil::ToUtf8(PictureCopyOption::FilePath()).c_str());
    CameraRollDevice& loaded = NewDevice(5);
    ShowCameraRoll(loaded);
    ASSERT_TRUE(guitest::WaitFor(
        "the thumbnails", [&] { return window_->GetPending() == 0; }, 20000));
    guitest::Settle();
    wxCheckBox* box = window_->GetHeicJpeg();
    const wxRect checkAll = window_->GetCheckAll()->GetRect();
    EXPECT_TRUE(box->IsShown());
    EXPECT_FALSE(box->GetValue());
    EXPECT_EQ(box->GetLabel(), "Also save HEIC pictures as JPEG");
    EXPECT_EQ(box->GetPosition().y, checkAll.y);
    EXPECT_GT(box->GetPosition().x, checkAll.GetRight());
    guitest::SaveScreenshot(guitest::GrabClient(window_), "picture-grid-heic-box");

    box->SetValue(true);
    wxCommandEvent changed(wxEVT_CHECKBOX, DhRecoveryKindWindow::kHeicJpegId);
    changed.SetInt(1);
    changed.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(changed);
    EXPECT_TRUE(PictureCopyOption::GetHeicAsJpeg());

    window_->GetTree()->SelectItem(window_->GetKindNode(TreeCtrlIcon_Contact));
    EXPECT_FALSE(box->IsShown());

    // A new screen (the next run) starts with the stored choice.
    DhRecoveryKindWindow* next = new DhRecoveryKindWindow();
    ASSERT_TRUE(
        next->Create(&background_, frame_, 2, wxPoint(0, 0), wxSize(100, 100), wxBORDER_NONE));
    EXPECT_TRUE(next->GetHeicJpeg()->GetValue());
    next->Destroy();
    std::remove(StringUtil::ToUtf8(PictureCopyOption::FilePath()).c_str());
}
