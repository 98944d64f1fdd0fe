// The picture grid as a camera roll fills it: Back stays usable while thumbnails arrive
// and stops them, the grid keeps what arrived and a second visit completes it in list
// order (also when that visit comes before the stopped load has wound down), and the
// "Also save HEIC pictures as JPEG" box sits beside Check All on picture grids only and
// is remembered. A larger window holds more pictures a row, names too long for their cell
// end in an ellipsis and show whole as a tooltip, and a double-click opens the picture
// large, upright, with the arrow keys and buttons stepping through the grid.

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/grid.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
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
#include "window/content/picture_preview.h"

namespace {

// Whether the colour at (x, y) of image is near the fixture's corner colour.
bool NearCorner(const wxImage& image, int x, int y, int corner) {
    const unsigned char* want = fixture::CameraFiles::kCorners[corner];
    return std::abs(image.GetRed(x, y) - want[0]) < 40 &&
           std::abs(image.GetGreen(x, y) - want[1]) < 40 &&
           std::abs(image.GetBlue(x, y) - want[2]) < 40;
}

// The picture upright: its corner marks where the camera saw them.
void ExpectUpright(const wxImage& image) {
    ASSERT_TRUE(image.IsOk());
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    const int in = std::min(w, h) / 16;
    EXPECT_TRUE(NearCorner(image, in, in, 0));
    EXPECT_TRUE(NearCorner(image, w - 1 - in, in, 1));
    EXPECT_TRUE(NearCorner(image, in, h - 1 - in, 2));
    EXPECT_TRUE(NearCorner(image, w - 1 - in, h - 1 - in, 3));
}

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
        const size_t cols = static_cast<size_t>(grid->GetNumberCols());
        ASSERT_EQ(KindPictureGrids::PicturesInGrid(grid), pictures.size());
        for (size_t i = 0; i < pictures.size(); ++i) {
            DhPhotoCheckCellRender* cell = DhRecoveryKindWindow::CheckCell(
                grid, static_cast<int>(i / cols), static_cast<int>(i % cols));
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
            const size_t shown = KindPictureGrids::PicturesInGrid(grid);
            EXPECT_LT(shown, static_cast<size_t>(kPictures)) << "the load ran to its end";
            EXPECT_EQ(shown % 20, 0u) << "only whole batches of 20 arrive";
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

TEST_F(PictureGridTest, ALargerWindowHoldsMorePicturesARowAndADoubleClickOpensThePicture) {
    CameraRollDevice& loaded = NewDevice(32);
    RecordList& pictures = loaded.pictures();
    // A HEIC, turned in its container, where the encoder is there to make one.
    const std::string heic = fixture::CameraFiles::Heic(
        fixture::CameraFiles::Stored(fixture::CameraFiles::CornerMarked(800, 600), 8), 8, 0);
    const std::string heicPath = tmp_.Path("camera.heic");
    if (!heic.empty()) {
        ASSERT_TRUE(fixture::WriteFile(heicPath, heic));
        static_cast<Photo*>(pictures[1])->path = wxString::FromUTF8(heicPath);
        static_cast<Photo*>(pictures[1])->fileName = "IMG_0001.HEIC";
    }
    static_cast<Photo*>(pictures[2])->fileName = "Screenshot 2021-03-04 at 10.11.12.PNG";
    ShowCameraRoll(loaded);
    ASSERT_TRUE(guitest::WaitFor(
        "the thumbnails", [&] { return window_->GetPending() == 0; }, 20000));
    guitest::Settle();
    wxGrid* grid = loaded.device.cameraRollGrid;
    const int before = grid->GetNumberCols();
    EXPECT_EQ(before, KindPictureGrids::ColumnsFor(grid->GetSize().x));
    EXPECT_GT(before, 5);
    DhRecoveryKindWindow::CheckCell(grid, 1, 1)->checked = 1;  // picture before + 1

    // Maximised on a large screen.
    const wxSize large(1500, 900);
    frame_->SetClientSize(large);
    window_->SetSize(large);
    window_->Relayout();
    guitest::Settle();
    const int cols = grid->GetNumberCols();
    EXPECT_EQ(cols, KindPictureGrids::ColumnsFor(grid->GetSize().x));
    EXPECT_GE(cols, before + 3);
    EXPECT_LE(cols * KindPictureGrids::kColumnWidth + grid->GetRowLabelSize(),
              grid->GetClientSize().x);
    EXPECT_EQ(KindPictureGrids::PicturesInGrid(grid), pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
        const DhPhotoCheckCellRender* cell = DhRecoveryKindWindow::CheckCell(
            grid, static_cast<int>(i) / cols, static_cast<int>(i) % cols);
        ASSERT_NE(cell, nullptr) << i;
        EXPECT_EQ(cell->text, static_cast<Photo*>(pictures[i])->fileName) << i;
        EXPECT_EQ(cell->checked != 0, static_cast<int>(i) == before + 1) << i;
    }
    // No filler after the last picture.
    ASSERT_NE(pictures.size() % cols, 0u);
    EXPECT_EQ(grid->GetCellValue(grid->GetNumberRows() - 1, cols - 1), "");
    guitest::SaveScreenshot(guitest::GrabClient(window_), "picture-grid-large");

    // The long name: its start and an ellipsis in the cell, the whole name as a tooltip.
    const wxRect nameCell = grid->CellToRect(0, 2);
    guitest::MoveMouseTo(grid->GetGridWindow(), nameCell.GetPosition() + wxPoint(60, 126));
    EXPECT_TRUE(guitest::WaitFor("the tooltip", [&] {
        return grid->GetGridWindow()->GetToolTipText() == "Screenshot 2021-03-04 at 10.11.12.PNG";
    }));
    guitest::MoveMouseTo(grid->GetGridWindow(),
                         grid->CellToRect(0, 3).GetPosition() + wxPoint(60, 126));
    EXPECT_TRUE(guitest::WaitFor("no tooltip on a name that fits",
                                 [&] { return grid->GetGridWindow()->GetToolTipText().empty(); }));

    // A double-click on the first picture opens it large; the check stays as it was.
    std::vector<size_t> seen;
    const auto look = [&](PicturePreview* preview) {
        preview->Show();
        guitest::Settle();
        EXPECT_EQ(preview->GetSize(), frame_->GetSize());
        EXPECT_EQ(preview->GetIndex(), 0u);
        EXPECT_FALSE(preview->GetPreviousButton()->IsEnabled());
        // Stored sideways (1200 x 1600), shown upright at window size.
        EXPECT_EQ(preview->GetPicture().GetSize(), wxSize(1600, 1200));
        ExpectUpright(preview->GetPicture());
        const wxImage shown = guitest::GrabClient(preview->GetCanvas());
        guitest::SaveScreenshot(guitest::GrabClient(preview), "picture-preview");
        // The canvas shows it whole and upright, as large as the canvas allows.
        const wxSize canvas = preview->GetCanvas()->GetClientSize();
        EXPECT_GT(canvas.y, 600);
        const double scale = std::min(canvas.x / 1600.0, canvas.y / 1200.0);
        const wxSize drawn(static_cast<int>(1600 * scale), static_cast<int>(1200 * scale));
        EXPECT_TRUE(drawn.x == canvas.x || drawn.y == canvas.y);
        ExpectUpright(shown.GetSubImage(
            wxRect(wxPoint((canvas.x - drawn.x) / 2 + 2, (canvas.y - drawn.y) / 2 + 2),
                   drawn - wxSize(4, 4))));
        seen.push_back(preview->GetIndex());
        wxUIActionSimulator keys;
        preview->GetCanvas()->SetFocus();
        keys.Char(WXK_RIGHT);
        EXPECT_TRUE(guitest::WaitFor("the next picture", [&] { return preview->GetIndex() == 1; }));
        if (!heic.empty()) {
            EXPECT_EQ(preview->GetPicture().GetSize(), wxSize(800, 600));
            guitest::Settle();
            ExpectUpright(preview->GetPicture());
            guitest::SaveScreenshot(guitest::GrabClient(preview), "picture-preview-heic");
        }
        keys.Char(WXK_LEFT);
        EXPECT_TRUE(
            guitest::WaitFor("the picture before", [&] { return preview->GetIndex() == 0; }));
        guitest::Click(preview->GetNextButton()->GetScreenRect().GetPosition() + wxPoint(8, 8));
        guitest::Click(preview->GetNextButton()->GetScreenRect().GetPosition() + wxPoint(8, 8));
        EXPECT_EQ(preview->GetIndex(), 2u);
        EXPECT_NE(preview->GetCaption().Find("(3 of 32)"), wxNOT_FOUND);
        keys.Char(WXK_ESCAPE);
        EXPECT_TRUE(guitest::WaitFor("Escape to close it", [&] { return !preview->IsShown(); }));
    };
    wxTEST_DIALOG(
        {
            wxUIActionSimulator mouse;
            guitest::MoveMouseTo(grid->GetGridWindow(),
                                 grid->CellToRect(0, 0).GetPosition() + wxPoint(50, 50));
            ASSERT_TRUE(guitest::WaitFor("the pointer on the picture", [&] {
                return grid->GetGridWindow()->GetScreenRect().Contains(wxGetMousePosition());
            }));
            mouse.MouseDblClick();
            ASSERT_TRUE(guitest::WaitFor("the preview", [&] { return !seen.empty(); }));
        },
        guitest::LookAtDialog<PicturePreview>(look, wxID_CANCEL));
    EXPECT_EQ(DhRecoveryKindWindow::CheckCell(grid, 0, 0)->checked, 0);
    frame_->SetClientSize(DomainFace::GetEntry("/face/kindwindow")->GetSize());
}
