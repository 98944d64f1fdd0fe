/*
 * Conversation view. Each bubble is three pictures of the skin: a top piece holding the
 * date, a middle piece tiled down as far as the text needs and a bottom piece with the
 * tail. Text is broken into lines here, at the width a bubble allows, because a hidden
 * text control only reports the lines it was given, not the ones it would wrap to.
 */
#include "window/content/dh_kind_message_window.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include <algorithm>

#include "bridge/sms.h"
#include "common/image_util.h"

namespace {

// Where each side's bubbles start and how far their text sits from the bubble's edge.
const int kSentBubbleX = 120;
const int kSentTextX = 10;
const int kReceivedBubbleX = 2;
const int kReceivedTextX = 22;
// Empty view height, and the space kept below the last bubble.
const int kBottomMargin = 100;
const int kInitialVirtualHeight = 800;
const int kFirstY = 20;
const int kWheelStep = 18;
// A bubble may grow to this share of the view's width; its picture's rounded ends stay as
// drawn and the plain band between them is stretched.
const int kBubbleShareNumerator = 2;
const int kBubbleShareDenominator = 3;
const int kBubbleCap = 40;

// Draws height rows of piece at (x, y), widened to width by stretching the band between
// its two ends.
void DrawPiece(wxDC& dc, const wxBitmap& piece, int x, int y, int width, int height, bool mask) {
    wxMemoryDC source;
    source.SelectObjectAsSource(piece);
    const int pieceWidth = piece.GetWidth();
    const int cap = std::min(kBubbleCap, pieceWidth / 2);
    if (width <= pieceWidth || pieceWidth - 2 * cap <= 0) {
        dc.Blit(x, y, pieceWidth, height, &source, 0, 0, wxCOPY, mask);
        return;
    }
    dc.Blit(x, y, cap, height, &source, 0, 0, wxCOPY, mask);
    dc.StretchBlit(x + cap, y, width - 2 * cap, height, &source, cap, 0, pieceWidth - 2 * cap,
                   height, wxCOPY, mask);
    dc.Blit(x + width - cap, y, cap, height, &source, pieceWidth - cap, 0, wxCOPY, mask);
}

const wxColour kDateColour(112, 117, 128);
const wxColour kMarkColour(255, 224, 102);
const wxColour kTextColour(28, 30, 36);

// One paragraph (no newline) broken greedily at blanks; a run without blanks that is
// wider than a line is cut between characters.
void WrapParagraph(wxDC& dc, const wxString& paragraph, int width, wxArrayString& lines) {
    if (paragraph.empty()) {
        lines.Add(wxString());
        return;
    }
    wxArrayInt ends;  // ends[i]: width of the paragraph's first i + 1 characters
    dc.GetPartialTextExtents(paragraph, ends);
    const size_t length = paragraph.length();
    if (ends.size() != length) {
        lines.Add(paragraph);
        return;
    }
    const auto widthOf = [&ends](size_t from, size_t to) {  // characters [from, to)
        return ends[to - 1] - (from > 0 ? ends[from - 1] : 0);
    };
    size_t start = 0;
    while (start < length) {
        size_t end = start + 1;
        size_t lastBlank = wxString::npos;
        while (end < length && widthOf(start, end + 1) <= width) {
            if (paragraph[end] == ' ') {
                lastBlank = end;
            }
            ++end;
        }
        if (end < length && paragraph[end] != ' ' && lastBlank != wxString::npos) {
            end = lastBlank;
        }
        wxString line = paragraph.Mid(start, end - start);
        line.Trim(true);
        lines.Add(line);
        start = end;
        while (start < length && paragraph[start] == ' ') {
            ++start;
        }
    }
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(DhKindMessageWindow, wxWindow);

wxBEGIN_EVENT_TABLE(DhKindMessageWindow, wxScrolled<wxWindow>)
    EVT_PAINT(DhKindMessageWindow::OnPaint)
wxEND_EVENT_TABLE()

DhKindMessageWindow::DhKindMessageWindow()
    : bubbleX_(0), nextY_(kFirstY), firstY_(kFirstY), layoutHeight_(kInitialVirtualHeight) {}

DhKindMessageWindow::DhKindMessageWindow(wxWindow* parent, int id, const wxPoint& position,
                                         const wxSize& size)
    : bubbleX_(0), nextY_(kFirstY), firstY_(kFirstY), layoutHeight_(kInitialVirtualHeight) {
    Create(parent, id, position, size, wxVSCROLL | wxHSCROLL, wxPanelNameStr);
    // A notch of the wheel moves about a line of text, not a few pixels.
    SetScrollRate(1, kWheelStep);
    SetVirtualSize(kVirtualWidth, kInitialVirtualHeight);
    SetBackgroundColour(*wxWHITE);
    ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_DEFAULT);
    LoadPictures();
}

DhKindMessageWindow::~DhKindMessageWindow() = default;

void DhKindMessageWindow::LoadPictures() {
    const auto load = [](const char* entry) {
        return std::unique_ptr<wxBitmap>(ImageUtil::GetBitmapResourceP(
            wxString::FromUTF8("image/content/message/") + entry, wxBITMAP_TYPE_PNG));
    };
    incomingBottom_ = load("incoming_bottom.png");
    incomingCenter_ = load("incoming_center.png");
    incomingTop_ = load("incoming_top.png");
    outgoingBottom_ = load("outgoing_bottom.png");
    outgoingCenter_ = load("outgoing_center.png");
    outgoingTop_ = load("outgoing_top.png");
}

const wxBitmap& DhKindMessageWindow::GetTopPicture(bool sent) const {
    return sent ? *outgoingTop_ : *incomingTop_;
}

const wxBitmap& DhKindMessageWindow::GetCenterPicture(bool sent) const {
    return sent ? *outgoingCenter_ : *incomingCenter_;
}

const wxBitmap& DhKindMessageWindow::GetBottomPicture(bool sent) const {
    return sent ? *outgoingBottom_ : *incomingBottom_;
}

wxArrayString DhKindMessageWindow::WrapText(const wxString& text, int width) const {
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(GetFont());
    wxArrayString lines;
    wxString rest = text;
    rest.Replace("\r\n", "\n");
    rest.Replace("\t", " ");
    for (;;) {
        const size_t newline = rest.find('\n');
        WrapParagraph(dc, rest.substr(0, newline), width, lines);
        if (newline == wxString::npos) {
            break;
        }
        rest.erase(0, newline + 1);
    }
    return lines;
}

int DhKindMessageWindow::GetWrapWidth() const {
    const int pictureWidth = outgoingTop_->GetWidth();
    const int widest = GetClientSize().GetWidth() * kBubbleShareNumerator / kBubbleShareDenominator;
    return std::max(pictureWidth, widest) - (pictureWidth - kWrapWidth);
}

void DhKindMessageWindow::ResetMessageShow() {
    shows_.clear();
}

void DhKindMessageWindow::ChangeMessage(const Sms* conversation, int) {
    ResetMessageShow();
    nextY_ = firstY_;
    int total = 0;
    if (conversation != nullptr) {
        for (const std::unique_ptr<Message>& message : conversation->messages) {
            AddShow(message->text, message->date, message->type);
            const MessageShow& show = *shows_.back();
            total += show.bottomY + show.bottomImage->GetHeight() - show.topY + firstY_;
        }
    }
    layoutHeight_ = total + kBottomMargin;
    SetVirtualSize(kVirtualWidth, layoutHeight_);
    Scroll(0, 0);
    Refresh();
}

void DhKindMessageWindow::AddShow(const wxString& text, const wxString& date, uint64_t type) {
    shows_.push_back(std::make_unique<MessageShow>());
    MessageShow& show = *shows_.back();
    show.type = static_cast<int32_t>(type & 0xffffffffu);
    const bool sent = show.type != 0;
    bubbleX_ = sent ? kSentBubbleX : kReceivedBubbleX;
    show.textX = sent ? kSentTextX : kReceivedTextX;
    show.topImage = sent ? outgoingTop_.get() : incomingTop_.get();
    show.centerImage = sent ? outgoingCenter_.get() : incomingCenter_.get();
    show.bottomImage = sent ? outgoingBottom_.get() : incomingBottom_.get();
    show.date = date;
    show.topX = bubbleX_;
    show.topY = nextY_;
    show.centerX = bubbleX_;
    show.centerY = nextY_ + show.topImage->GetHeight();
    show.lineSpacing = 6;
    show.textTop = 10;
    // The text measured as one line: the height of a line in this font, whatever the
    // script (a newline would otherwise count every line into it).
    wxString oneLine = text;
    oneLine.Replace("\n", " ");
    int height = 0;
    GetTextExtent(oneLine.empty() ? wxString("Ag") : oneLine, nullptr, &height);
    show.lineHeight = height;
    show.lines = WrapText(text, GetWrapWidth());
    // As wide as the longest line needs, never narrower than the bubble's picture.
    const int margin = show.topImage->GetWidth() - kWrapWidth;
    int longest = 0;
    for (const wxString& line : show.lines) {
        int width = 0;
        GetTextExtent(line, &width, nullptr);
        longest = std::max(longest, width);
    }
    show.width = std::max(show.topImage->GetWidth(), std::min(longest, GetWrapWidth()) + margin);
    if (sent) {
        // A wide sent bubble moves left so that it keeps clear of the right edge.
        show.topX = std::max(
            kReceivedBubbleX,
            std::min(kSentBubbleX, GetClientSize().GetWidth() - show.width - kReceivedBubbleX));
        show.centerX = show.topX;
    }
    show.centerHeight =
        show.textTop + static_cast<int>(show.lines.size()) * (show.lineSpacing + show.lineHeight);
    show.bottomX = show.topX;
    show.bottomY = show.centerY + show.centerHeight;
    nextY_ = show.bottomY + show.bottomImage->GetHeight() + firstY_;
}

void DhKindMessageWindow::TileCenter(wxDC& dc, const MessageShow& show) {
    const wxBitmap& piece = *show.centerImage;
    const int pieceHeight = piece.GetHeight();
    if (pieceHeight <= 0) {
        return;
    }
    int y = show.centerY;
    const int end = show.centerY + show.centerHeight;
    while (y < end) {
        const int height = std::min(pieceHeight, end - y);
        DrawPiece(dc, piece, show.centerX, y, show.width, height, true);
        y += height;
    }
}

void DhKindMessageWindow::SetMark(const wxString& text) {
    const wxString lowered = text.Lower();
    if (lowered == mark_) {
        return;
    }
    mark_ = lowered;
    Refresh();
}

void DhKindMessageWindow::MarkMatches(wxDC& dc, const wxString& line, const wxPoint& at) const {
    if (mark_.empty()) {
        return;
    }
    const wxString lowered = line.Lower();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(kMarkColour));
    for (size_t found = lowered.find(mark_); found != wxString::npos;
         found = lowered.find(mark_, found + mark_.length())) {
        const wxSize before = dc.GetTextExtent(line.Left(found));
        const wxSize match = dc.GetTextExtent(line.Mid(found, mark_.length()));
        dc.DrawRectangle(at.x + before.GetWidth(), at.y, match.GetWidth(), match.GetHeight());
    }
}

void DhKindMessageWindow::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    DoPrepareDC(dc);
    dc.SetFont(GetFont());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    int top = 0;
    int bottom = 0;
    {
        const wxRect visible(CalcUnscrolledPosition(wxPoint(0, 0)), GetClientSize());
        top = visible.GetTop();
        bottom = visible.GetBottom();
    }
    for (const std::unique_ptr<MessageShow>& item : shows_) {
        const MessageShow& show = *item;
        const int showBottom = show.bottomY + show.bottomImage->GetHeight();
        if (showBottom < top || show.topY > bottom) {
            continue;  // off screen: nothing to draw
        }
        DrawPiece(dc, *show.topImage, show.topX, show.topY, show.width, show.topImage->GetHeight(),
                  true);
        dc.SetTextForeground(kDateColour);
        dc.DrawText(show.date, show.topX + show.textX, show.topY + 2);
        TileCenter(dc, show);
        dc.SetTextForeground(kTextColour);
        for (size_t j = 0; j < show.lines.size(); ++j) {
            const wxPoint at(show.centerX + show.textX,
                             show.centerY + show.textTop +
                                 static_cast<int>(j) * (show.lineHeight + show.lineSpacing));
            MarkMatches(dc, show.lines[j], at);
            dc.DrawText(show.lines[j], at);
        }
        DrawPiece(dc, *show.bottomImage, show.bottomX, show.bottomY, show.width,
                  show.bottomImage->GetHeight(), false);
    }
}
