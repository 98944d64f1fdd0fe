// The program's grid (row selection rules, one-cell repaint) and its two cell renderers.

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/renderer.h>
#include <wx/uiaction.h>

#include <map>
#include <utility>
#include <vector>

#include "common/image_util.h"
#include "gui_test_support.h"
#include "window/base/dh_pdf_item_grid_cell_renderer.h"
#include "window/base/dh_photo_check_cell_render.h"
#include "window/base/xy_grid.h"

namespace {

class GridTest : public ::testing::Test {
  protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(40, 40), wxSize(500, 400));
        grid_ = new XyGrid(frame_, wxID_ANY, wxPoint(0, 0), wxSize(500, 400));
        grid_->CreateGrid(8, 3);
        grid_->SetSelectionMode(wxGrid::wxGridSelectRows);
        frame_->Show();
        guitest::Settle();
    }
    void TearDown() override {
        frame_->Destroy();
        guitest::Settle();
    }

    std::vector<int> Selected() const {
        const wxArrayInt rows = grid_->GetSelectedRows();
        return std::vector<int>(rows.begin(), rows.end());
    }
    // Centre of a cell in the cell window's coordinates.
    wxPoint CellCentre(int row, int col) const {
        wxRect rect = grid_->CellToRect(row, col);
        grid_->CalcScrolledPosition(rect.x, rect.y, &rect.x, &rect.y);
        return rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2);
    }
    void Click(const wxPoint& point, int modifiers = wxMOD_NONE) {
        wxUIActionSimulator sim;
        sim.MouseMove(grid_->GetGridWindow()->ClientToScreen(point));
        guitest::Settle();
        if (modifiers != wxMOD_NONE) {
            sim.KeyDown(WXK_CONTROL);
        }
        sim.MouseClick();
        if (modifiers != wxMOD_NONE) {
            sim.KeyUp(WXK_CONTROL);
        }
        guitest::Settle();
    }

    wxFrame* frame_ = nullptr;
    XyGrid* grid_ = nullptr;
};

TEST_F(GridTest, SelectedRowsListRowsFirstThenTheRowsOfEachBlock) {
    EXPECT_TRUE(Selected().empty());

    grid_->SelectRow(2);
    grid_->SelectRow(5, true);
    grid_->SelectBlock(4, 0, 6, 2, true);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 5, 4, 5, 6}));

    // Blocks over part of the columns count as blocks too, in the order they were made.
    grid_->SetSelectionMode(wxGrid::wxGridSelectCells);
    grid_->ClearSelection();
    grid_->SelectBlock(6, 1, 7, 2);
    grid_->SelectRow(0, true);
    grid_->SelectBlock(1, 0, 1, 1, true);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 6, 7, 1}));
}

TEST_F(GridTest, ClickBelowTheLastRowClearsTheSelection) {
    Click(CellCentre(3, 1));
    EXPECT_EQ(Selected(), std::vector<int>{3});

    const wxRect last = grid_->CellToRect(7, 1);
    Click(wxPoint(last.x + 5, last.GetBottom() + 30));
    EXPECT_TRUE(Selected().empty());
}

TEST_F(GridTest, ControlClickTogglesTheClickedRow) {
    grid_->SelectRow(1);
    Click(CellCentre(4, 0), wxMOD_CONTROL);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 4}));
    Click(CellCentre(1, 2), wxMOD_CONTROL);
    EXPECT_EQ(Selected(), std::vector<int>{4});
    // A plain click keeps the grid's own rule: it selects just that row.
    Click(CellCentre(6, 1));
    EXPECT_EQ(Selected(), std::vector<int>{6});
}

// Records which cells were drawn.
class CountingRenderer : public wxGridCellStringRenderer {
  public:
    explicit CountingRenderer(std::map<std::pair<int, int>, int>* draws) : draws_(draws) {}
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override {
        ++(*draws_)[std::make_pair(row, col)];
        wxGridCellStringRenderer::Draw(grid, attr, dc, rect, row, col, isSelected);
    }
    wxGridCellRenderer* Clone() const override { return new CountingRenderer(draws_); }

  private:
    std::map<std::pair<int, int>, int>* draws_;
};

TEST_F(GridTest, RefreshAppointCellRepaintsThatCellOnly) {
    std::map<std::pair<int, int>, int> draws;
    grid_->SetDefaultRenderer(new CountingRenderer(&draws));
    grid_->ForceRefresh();
    guitest::Settle();
    draws.clear();

    EXPECT_TRUE(grid_->RefreshAppointCell(2, 1));
    ASSERT_TRUE(guitest::WaitFor("cell (2, 1) to be drawn",
                                 [&] { return draws.count(std::make_pair(2, 1)) > 0; }));
    guitest::Settle();
    EXPECT_EQ(draws.size(), 1u);

    grid_->HideCol(2);
    EXPECT_FALSE(grid_->RefreshAppointCell(2, 2));
    EXPECT_FALSE(grid_->RefreshAppointCell(20, 0));
}

// Renderers are drawn into a memory picture, where positions can be read exactly.
class RendererTest : public GridTest {
  protected:
    static const int kWidth = 300;
    static const int kHeight = 160;

    wxImage Render(wxGridCellRenderer& renderer, const wxRect& cell) {
        wxBitmap canvas(kWidth, kHeight, 24);
        wxMemoryDC dc(canvas);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        wxGridCellAttr* attr = grid_->GetOrCreateCellAttr(0, 0);
        attr->SetBackgroundColour(*wxWHITE);
        attr->SetTextColour(*wxBLACK);
        renderer.Draw(*grid_, *attr, dc, cell, 0, 0, false);
        attr->DecRef();
        dc.SelectObject(wxNullBitmap);
        return canvas.ConvertToImage();
    }
};

bool IsWhite(const wxImage& image, int x, int y) {
    return image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 255 && image.GetBlue(x, y) == 255;
}

// Leftmost and rightmost non-white columns within rows [top, bottom), or (-1, -1).
std::pair<int, int> InkColumns(const wxImage& image, int top, int bottom, int left, int right) {
    std::pair<int, int> ink(-1, -1);
    for (int x = left; x < right; ++x) {
        for (int y = top; y < bottom; ++y) {
            if (!IsWhite(image, x, y)) {
                if (ink.first < 0) {
                    ink.first = x;
                }
                ink.second = x;
                break;
            }
        }
    }
    return ink;
}

struct StatusCase {
    int type;
    const char* picture;  // null: no picture
};

class StatusPicture : public RendererTest, public ::testing::WithParamInterface<StatusCase> {};

// The status picture sits 4 pixels in and vertically centred; the name starts 8 pixels
// after the picture and is cut at the cell's right edge.
TEST_P(StatusPicture, PictureThenNameInsideTheCell) {
    const wxRect cell(10, 20, 150, 40);
    DhPdfItemGridCellRenderer renderer;
    renderer.SetItemType(GetParam().type);
    renderer.SetItemText("iPhone of a person with a very long name indeed");
    const wxImage shown = Render(renderer, cell);

    const int pictureX = cell.x + 4;
    const int pictureY = cell.y + (cell.height - 20) / 2;
    if (GetParam().picture != nullptr) {
        wxImage picture =
            ImageUtil::GetBitmapResource(GetParam().picture, wxBITMAP_TYPE_PNG).ConvertToImage();
        int compared = 0;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                if (picture.HasAlpha() && picture.GetAlpha(x, y) != 255) {
                    continue;
                }
                ASSERT_EQ(shown.GetRed(pictureX + x, pictureY + y), picture.GetRed(x, y));
                ASSERT_EQ(shown.GetGreen(pictureX + x, pictureY + y), picture.GetGreen(x, y));
                ++compared;
            }
        }
        EXPECT_GT(compared, 20);
    } else {
        EXPECT_EQ(InkColumns(shown, cell.y, cell.GetBottom() + 1, cell.x, pictureX + 20).first, -1);
    }
    const std::pair<int, int> text =
        InkColumns(shown, cell.y, cell.GetBottom() + 1, pictureX + 21, kWidth);
    EXPECT_GE(text.first, cell.x + 20 + 8);
    EXPECT_LE(text.first, cell.x + 20 + 8 + 3);
    EXPECT_LE(text.second, cell.GetRight()) << "the name must be cut at the cell's edge";
}

INSTANTIATE_TEST_SUITE_P(Types, StatusPicture,
                         ::testing::Values(StatusCase{0, "image/base/lock.png"},
                                           StatusCase{1, "image/base/delete.png"},
                                           StatusCase{7, nullptr}));

bool IsBlue(const wxImage& image, int x, int y) {
    return image.GetRed(x, y) == 0 && image.GetGreen(x, y) == 0 && image.GetBlue(x, y) == 255;
}

TEST_F(RendererTest, PictureModeFramesACheckedCellAndDrawsTheThumbnail) {
    const wxRect cell(20, 5, 150, 150);
    wxImage red(30, 30);
    red.SetRGB(wxRect(0, 0, 30, 30), 255, 0, 0);
    wxBitmap thumbnail(red);
    DhPhotoCheckCellRender renderer;
    renderer.bitmap = &thumbnail;
    renderer.text = "IMG_0001.JPG";
    renderer.checkY = 120;

    const wxImage unchecked = Render(renderer, cell);
    EXPECT_FALSE(IsBlue(unchecked, cell.x + 1, cell.y + 40));
    EXPECT_EQ(unchecked.GetRed(cell.x + 6, cell.y + 6), 255);
    EXPECT_EQ(unchecked.GetGreen(cell.x + 6, cell.y + 6), 0);
    EXPECT_TRUE(IsWhite(unchecked, cell.x + 5, cell.y + 5));
    EXPECT_TRUE(IsWhite(unchecked, cell.x + 36, cell.y + 20));

    renderer.checked = 1;
    const wxImage checked = Render(renderer, cell);
    // Corners are blended by the line join; the edges between them are solid.
    for (int y = cell.y + 3; y < cell.GetBottom() - 2; y += 7) {
        EXPECT_TRUE(IsBlue(checked, cell.x + 1, y)) << "left frame at y " << y;
        EXPECT_TRUE(IsBlue(checked, cell.GetRight() - 1, y)) << "right frame at y " << y;
    }
    EXPECT_TRUE(IsBlue(checked, cell.x + 70, cell.y + 1));
    EXPECT_TRUE(IsBlue(checked, cell.x + 70, cell.GetBottom() - 1));
    EXPECT_FALSE(IsBlue(checked, cell.x, cell.y + 40)) << "the frame is inset by one pixel";

    // The check box and the name sit at checkY; nothing is drawn between the thumbnail
    // and that row.
    const wxSize box = wxRendererNative::Get().GetCheckBoxSize(grid_->GetGridWindow());
    const std::pair<int, int> row = InkColumns(
        checked, cell.y + 120, cell.y + 120 + box.GetHeight(), cell.x + 2, cell.GetRight() - 1);
    EXPECT_GE(row.first, cell.x + 2);
    EXPECT_LE(row.first, cell.x + 2 + 3);
    EXPECT_GT(row.second, cell.x + 2 + box.GetWidth() + 4);
    EXPECT_EQ(InkColumns(checked, cell.y + 40, cell.y + 110, cell.x + 2, cell.GetRight() - 1).first,
              -1);
}

TEST_F(RendererTest, TextModeCentresTheCheckBoxWithoutAFrame) {
    const wxRect cell(10, 10, 200, 60);
    DhPhotoCheckCellRender renderer;
    renderer.centred = true;
    renderer.checked = 1;
    const wxImage shown = Render(renderer, cell);

    const wxSize box = wxRendererNative::Get().GetCheckBoxSize(grid_->GetGridWindow());
    const int top = cell.y + (cell.height - box.GetHeight()) / 2;
    EXPECT_FALSE(IsBlue(shown, cell.x + 1, cell.y + 30));
    const std::pair<int, int> inBox =
        InkColumns(shown, top, top + box.GetHeight(), cell.x, cell.x + 60);
    EXPECT_GE(inBox.first, cell.x + 2);
    EXPECT_LE(inBox.second, cell.x + 2 + box.GetWidth());
    // The native box may blend one pixel beyond its nominal size.
    EXPECT_EQ(InkColumns(shown, cell.y, top - 1, cell.x, cell.GetRight()).first, -1);
    EXPECT_EQ(
        InkColumns(shown, top + box.GetHeight() + 1, cell.GetBottom(), cell.x, cell.GetRight())
            .first,
        -1);

    wxBitmap scratch(4, 4);
    wxMemoryDC dc(scratch);
    wxGridCellAttr* attr = grid_->GetOrCreateCellAttr(0, 0);
    EXPECT_EQ(renderer.GetBestSize(*grid_, *attr, dc, 0, 0), box);
    attr->DecRef();
}

TEST(PhotoCheckCellRender, CloneStartsFromTheDefaults) {
    DhPhotoCheckCellRender original;
    original.checked = 1;
    original.text = "x";
    original.centred = true;
    std::unique_ptr<DhPhotoCheckCellRender> copy(
        static_cast<DhPhotoCheckCellRender*>(original.Clone()));
    EXPECT_EQ(copy->checked, 0);
    EXPECT_TRUE(copy->text.empty());
    EXPECT_FALSE(copy->centred);
    EXPECT_EQ(copy->checkX, 2);
    EXPECT_EQ(copy->checkY, 120);
    EXPECT_EQ(copy->bitmap, nullptr);
}

}  // namespace
