// File names in the picture grid's 128-pixel cells: a name that fits is drawn as it is,
// a longer one keeps its start and ends in an ellipsis ("…"), so that it reads like every
// other name and no glyph is cut at the cell's edge (the grid shows it whole as a
// tooltip). The cell is drawn into a memory picture and compared with the text drawn
// there by hand.

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/renderer.h>

#include <string>

#include "gui_test_support.h"
#include "window/base/dh_photo_check_cell_render.h"
#include "window/base/text_wrap.h"
#include "window/base/xy_grid.h"
#include "window/content/kind_picture_grids.h"

namespace {

// The picture grid's cell and where the renderer puts its check box in picture mode.
const wxRect kCell(0, 0, KindPictureGrids::kColumnWidth, 140);
const int kCheckX = 2;
const int kCheckY = 120;

class PhotoCellName : public ::testing::Test {
  protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "cells", wxPoint(40, 40), wxSize(400, 300));
        grid_ = new XyGrid(frame_, wxID_ANY, wxPoint(0, 0), wxSize(400, 300));
        grid_->CreateGrid(1, 1);
        frame_->Show();
        guitest::Settle();
        attr_ = grid_->GetOrCreateCellAttr(0, 0);
        attr_->SetBackgroundColour(*wxWHITE);
        attr_->SetTextColour(*wxBLACK);
        box_ = wxRendererNative::Get().GetCheckBoxSize(grid_->GetGridWindow());
    }
    void TearDown() override {
        attr_->DecRef();
        frame_->Destroy();
        guitest::Settle();
    }

    int TextX() const { return kCell.x + kCheckX + box_.GetWidth() + 4; }
    // Width the name may take: up to two pixels before the cell's right edge.
    int Room() const { return kCell.GetRight() + 1 - 2 - TextX(); }

    wxImage RenderCell(const wxString& name) {
        DhPhotoCheckCellRender renderer;
        renderer.text = name;
        renderer.checkX = kCheckX;
        renderer.checkY = kCheckY;
        wxBitmap canvas(kCell.width, kCell.height, 24);
        wxMemoryDC dc(canvas);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        renderer.Draw(*grid_, *attr_, dc, kCell, 0, 0, false);
        dc.SelectObject(wxNullBitmap);
        return canvas.ConvertToImage();
    }
    // text drawn where the renderer draws a name, in the cell's font and colours.
    wxImage RenderText(const wxString& text) {
        wxBitmap canvas(kCell.width, kCell.height, 24);
        wxMemoryDC dc(canvas);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        SetUpText(dc);
        {
            wxDCClipper clip(dc, kCell);
            dc.DrawText(text, TextX(), kCell.y + kCheckY);
        }
        dc.SelectObject(wxNullBitmap);
        return canvas.ConvertToImage();
    }
    // What an ellipsis at the end leaves of name in the room right of the check box.
    wxString Shortened(const wxString& name) {
        wxBitmap scratch(4, 4);
        wxMemoryDC dc(scratch);
        SetUpText(dc);
        return TextWrap::Shorten(name, dc, Room());
    }
    int TextWidth(const wxString& text) {
        wxBitmap scratch(4, 4);
        wxMemoryDC dc(scratch);
        SetUpText(dc);
        return dc.GetTextExtent(text).GetWidth();
    }
    void SetUpText(wxDC& dc) {
        dc.SetFont(attr_->GetFont());
        dc.SetTextForeground(*wxBLACK);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    }

    wxFrame* frame_ = nullptr;
    XyGrid* grid_ = nullptr;
    wxGridCellAttr* attr_ = nullptr;
    wxSize box_;
};

// Number of pixels in the name's band (right of the check box) where a and b differ.
int Differences(const wxImage& a, const wxImage& b, int left) {
    int count = 0;
    for (int y = kCheckY; y < kCell.height; ++y) {
        for (int x = left; x < kCell.width; ++x) {
            if (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                a.GetBlue(x, y) != b.GetBlue(x, y)) {
                ++count;
            }
        }
    }
    return count;
}

// Whether any pixel of column x in the name's band is not white.
bool InkInColumn(const wxImage& image, int x) {
    for (int y = kCheckY; y < kCell.height; ++y) {
        if (image.GetRed(x, y) != 255 || image.GetGreen(x, y) != 255 ||
            image.GetBlue(x, y) != 255) {
            return true;
        }
    }
    return false;
}

TEST_F(PhotoCellName, ACameraNameFitsAndIsDrawnAsItIs) {
    for (const char* name : {"IMG_1.JPG", "IMG_0001.JPG", "IMG_9999.HEIC"}) {
        SCOPED_TRACE(name);
        ASSERT_LE(TextWidth(name), Room());
        EXPECT_EQ(Differences(RenderCell(name), RenderText(name), TextX()), 0);
    }
}

TEST_F(PhotoCellName, ALongerNameKeepsItsStartBeforeAnEllipsis) {
    const struct {
        const char* name;
        const char* start;  // what must stay readable
    } cases[] = {
        {"IMG_20190704_183512_HDR.HEIC", "IMG_20"},
        {"Screenshot 2021-03-04 at 10.11.12.PNG", "Screens"},
        {"\xE5\x86\x99\xE7\x9C\x9F 2021-03-04 \xE5\xA4\x9C\xE6\x99\xAF.JPG",
         "\xE5\x86\x99\xE7\x9C\x9F 20"},
    };
    int shortened = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString name = wxString::FromUTF8(c.name);
        if (TextWidth(name) <= Room()) {
            // Only with a narrow font; the longer names still show the rule.
            continue;
        }
        ++shortened;
        const wxString shown = Shortened(name);
        EXPECT_TRUE(shown.EndsWith(wxString::FromUTF8("\u2026"))) << shown.utf8_string();
        EXPECT_TRUE(shown.StartsWith(wxString::FromUTF8(c.start))) << shown.utf8_string();
        EXPECT_TRUE(name.StartsWith(shown.Left(shown.length() - 1))) << shown.utf8_string();
        EXPECT_LE(TextWidth(shown), Room());

        const wxImage cell = RenderCell(name);
        EXPECT_EQ(Differences(cell, RenderText(shown), TextX()), 0);
        EXPECT_NE(Differences(cell, RenderText(name), TextX()), 0) << "drawn unshortened";
        for (int x = kCell.GetRight() - 1; x <= kCell.GetRight(); ++x) {
            EXPECT_FALSE(InkInColumn(cell, x)) << "ink at the cell's edge, column " << x;
        }
    }
    EXPECT_GT(shortened, 0);
}

}  // namespace
