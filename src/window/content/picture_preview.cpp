#include "window/content/picture_preview.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/display.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>

#include "bridge/photo.h"
#include "common/string_util.h"
#include "picture/thumbnail_maker.h"

namespace {

const int kGap = 8;
const wxColour kCanvasColour(32, 32, 32);

// The longer side a picture is decoded to: enough for the largest screen it can be shown on.
int DecodeBox(wxWindow* window) {
    const int display = wxDisplay::GetFromWindow(window);
    const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0 : display).GetGeometry();
    return std::max({screen.width, screen.height, 640});
}

}  // namespace

PicturePreview::PicturePreview(wxWindow* parent, const RecordList& pictures, size_t index)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX),
      pictures_(pictures),
      index_(std::min(index, pictures.empty() ? 0 : pictures.size() - 1)) {
    canvas_ = new wxPanel(this, wxID_ANY);
    canvas_->SetBackgroundStyle(wxBG_STYLE_PAINT);
    canvas_->Bind(wxEVT_PAINT, &PicturePreview::OnPaintCanvas, this);
    canvas_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        canvas_->Refresh(false);
        event.Skip();
    });
    previous_ = new wxButton(this, wxID_BACKWARD, StringUtil::FromUtf8("\u25C0 ") + _("Previous"));
    next_ = new wxButton(this, wxID_FORWARD, _("Next") + StringUtil::FromUtf8(" \u25B6"));
    wxButton* close = new wxButton(this, wxID_CANCEL, _("Close"));
    caption_ = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                wxST_ELLIPSIZE_END | wxALIGN_CENTRE_HORIZONTAL);
    previous_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Step(-1); });
    next_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Step(1); });
    Bind(wxEVT_CHAR_HOOK, &PicturePreview::OnCharHook, this);

    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(previous_, 0, wxALIGN_CENTRE_VERTICAL);
    row->Add(caption_, 1, wxALIGN_CENTRE_VERTICAL | wxLEFT | wxRIGHT, kGap);
    row->Add(next_, 0, wxALIGN_CENTRE_VERTICAL);
    row->Add(close, 0, wxALIGN_CENTRE_VERTICAL | wxLEFT, kGap);
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(canvas_, 1, wxEXPAND);
    column->Add(row, 0, wxEXPAND | wxALL, kGap);
    SetSizer(column);
    // Over the window it opens from, at its size.
    wxWindow* top = parent != nullptr ? wxGetTopLevelParent(parent) : nullptr;
    if (top != nullptr) {
        SetSize(top->GetRect());
    } else {
        SetSize(wxSize(1000, 700));
        Centre();
    }
    Load();
    close->SetFocus();
}

void PicturePreview::Step(int step) {
    if (pictures_.empty()) return;
    const long last = static_cast<long>(pictures_.size()) - 1;
    const long wanted = std::max(0L, std::min(last, static_cast<long>(index_) + step));
    if (static_cast<size_t>(wanted) == index_) return;
    index_ = static_cast<size_t>(wanted);
    Load();
}

void PicturePreview::Load() {
    picture_ = wxImage();
    scaled_ = wxBitmap();
    const Photo* photo =
        index_ < pictures_.size() ? static_cast<const Photo*>(pictures_[index_]) : nullptr;
    if (photo != nullptr) {
        wxBusyCursor busy;
        wxImage decoded;
        if (ThumbnailMaker::Picture(StringUtil::ToUtf8(photo->path), photo->fileName,
                                    DecodeBox(this), &decoded) == ThumbnailMaker::kPicture) {
            picture_ = decoded;
        }
    }
    const wxString name = photo != nullptr ? photo->fileName : wxString();
    SetTitle(name);
    // TRANSLATORS: under a picture shown large: its name, its place and how many there are
    caption_->SetLabel(wxString::Format(_("%s (%d of %d)"), name, static_cast<int>(index_) + 1,
                                        static_cast<int>(pictures_.size())));
    previous_->Enable(index_ > 0);
    next_->Enable(index_ + 1 < pictures_.size());
    Layout();
    canvas_->Refresh(false);
}

wxString PicturePreview::GetCaption() const {
    return caption_->GetLabel();
}

void PicturePreview::OnPaintCanvas(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(canvas_);
    dc.SetBackground(wxBrush(kCanvasColour));
    dc.Clear();
    const wxSize room = canvas_->GetClientSize();
    if (room.x <= 0 || room.y <= 0) return;
    if (!picture_.IsOk()) {
        dc.SetTextForeground(*wxWHITE);
        const wxString text = _("This picture cannot be shown.");
        const wxSize extent = dc.GetTextExtent(text);
        dc.DrawText(text, (room.x - extent.x) / 2, (room.y - extent.y) / 2);
        return;
    }
    // Whole inside the canvas, never enlarged beyond its own size.
    const double scale = std::min({1.0, static_cast<double>(room.x) / picture_.GetWidth(),
                                   static_cast<double>(room.y) / picture_.GetHeight()});
    const wxSize size(std::max(1, static_cast<int>(picture_.GetWidth() * scale)),
                      std::max(1, static_cast<int>(picture_.GetHeight() * scale)));
    if (!scaled_.IsOk() || scaled_.GetSize() != size) {
        scaled_ = wxBitmap(size == picture_.GetSize()
                               ? picture_
                               : picture_.Scale(size.x, size.y, wxIMAGE_QUALITY_HIGH));
    }
    dc.DrawBitmap(scaled_, (room.x - size.x) / 2, (room.y - size.y) / 2, false);
}

void PicturePreview::OnCharHook(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
        case WXK_LEFT:
        case WXK_NUMPAD_LEFT:
            Step(-1);
            return;
        case WXK_RIGHT:
        case WXK_NUMPAD_RIGHT:
            Step(1);
            return;
        default:
            event.Skip();
    }
}
