/*
 * Conversation view. Each bubble is three pictures of the skin: a top piece holding the
 * date, a middle piece tiled down as far as the text needs and a bottom piece with the
 * tail. Text is broken into lines here, at the width a bubble allows, because a hidden
 * text control only reports the lines it was given, not the ones it would wrap to.
 */
#include "window/content/dh_kind_message_window.h"

#include <stdlib.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>
#include <functional>

#include "bridge/deleted_list.h"
#include "bridge/sms.h"
#include "common/domain_face.h"
#include "common/image_util.h"
#include "common/string_util.h"
#include "window/base/display_text.h"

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
const wxColour kBadgeBorder(208, 211, 217);
const wxColour kPlaceholder(233, 233, 235);
// Room between a bubble's parts: its sender's name and the bubble, two files.
const int kGap = 6;
// A reply's quote: its characters at most.
const size_t kQuoteLength = 60;

// The reaction's emoji, as the pages show it.
wxString Glyph(const Message::Reaction& reaction) {
    const wxString& type = reaction.type;
    if (type == "love") return wxString::FromUTF8("\xE2\x9D\xA4\xEF\xB8\x8F");
    if (type == "like") return wxString::FromUTF8("\xF0\x9F\x91\x8D");
    if (type == "dislike") return wxString::FromUTF8("\xF0\x9F\x91\x8E");
    if (type == "laugh") return wxString::FromUTF8("\xF0\x9F\x98\x82");
    if (type == "emphasize") return wxString::FromUTF8("\xE2\x80\xBC\xEF\xB8\x8F");
    if (type == "question") return wxString::FromUTF8("\xE2\x9D\x93");
    return reaction.emoji.empty() ? wxString::FromUTF8("\xF0\x9F\x99\x82") : reaction.emoji;
}

// Files shown as a thumbnail: pictures, and films (their frame).
bool HasThumbnail(const Message::File& file) {
    if (file.picture) return true;
    const wxString extension = file.fileName.AfterLast('.').Lower();
    return extension == "mov" || extension == "mp4" || extension == "m4v" || extension == "3gp";
}

// The first line of what a message says, for the reply that answers it.
wxString Quote(const Message& message) {
    if (message.unsent) return _("This message was unsent.");
    wxString line = message.text.BeforeFirst('\n');
    if (line.empty() && !message.attachments.empty()) line = message.attachments[0].fileName;
    if (line.length() > kQuoteLength)
        line = line.Left(kQuoteLength) + wxString::FromUTF8("\xE2\x80\xA6");
    return line;
}
const wxColour kMarkColour(255, 224, 102);
const wxColour kTextColour(28, 30, 36);

// Characters measured at a time: the toolkit lays out whatever it measures, which costs
// many times the text's size, so a long paragraph is measured a window at a time. A new
// window starts at the current line once fewer than kLineReserve characters are left, far
// more than a line of the bubble's width can hold.
const size_t kMeasureWindow = 4096;
const size_t kLineReserve = 256;
// Characters of a text that decide its line height.
const size_t kLineHeightSample = 1024;
// Pixels a text measured whole must leave free in a line to count as one line without
// being broken: the widths of its characters one by one may add up a little differently.
const int kFitSlack = 4;

typedef std::function<void(const wxString& line)> LineSink;

// One paragraph (no newline) broken greedily at blanks; a run without blanks that is
// wider than a line is cut between characters. Widths come from windows of the paragraph
// that start at the current line, so each character is measured about once.
void WrapParagraph(wxDC& dc, const wxString& paragraph, int width, const LineSink& emit) {
    if (paragraph.empty()) {
        emit(wxString());
        return;
    }
    const size_t length = paragraph.length();
    wxArrayInt ends;  // ends[i]: width of the characters [base, base + i]
    size_t base = 0;
    const auto measure = [&](size_t from) {
        base = from;
        const size_t count = std::min(kMeasureWindow, length - from);
        dc.GetPartialTextExtents(paragraph.Mid(from, count), ends);
        return ends.size() == count;
    };
    const auto widthOf = [&](size_t from, size_t to) {  // characters [from, to)
        return ends[to - 1 - base] - (from > base ? ends[from - 1 - base] : 0);
    };
    if (!measure(0)) {
        emit(paragraph);
        return;
    }
    size_t start = 0;
    while (start < length) {
        if (start + kLineReserve > base + ends.size() && base + ends.size() < length &&
            !measure(start)) {
            emit(paragraph.Mid(start));
            return;
        }
        size_t end = start + 1;
        size_t lastBlank = wxString::npos;
        while (end < length && end < base + ends.size() && widthOf(start, end + 1) <= width) {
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
        emit(line);
        start = end;
        while (start < length && paragraph[start] == ' ') {
            ++start;
        }
    }
}

// Every line of text at the width, in order, to emit; measured in dc.
void Wrap(wxDC& dc, const wxString& text, int width, const LineSink& emit) {
    size_t begin = 0;
    for (;;) {
        const size_t newline = text.find('\n', begin);
        wxString paragraph =
            text.substr(begin, newline == wxString::npos ? wxString::npos : newline - begin);
        if (!paragraph.empty() && paragraph.Last() == '\r') {
            paragraph.RemoveLast();
        }
        paragraph.Replace("\t", " ");
        WrapParagraph(dc, paragraph, width, emit);
        if (newline == wxString::npos) {
            break;
        }
        begin = newline + 1;
    }
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(DhKindMessageWindow, wxWindow);

wxBEGIN_EVENT_TABLE(DhKindMessageWindow, wxScrolled<wxWindow>)
    EVT_PAINT(DhKindMessageWindow::OnPaint)
    EVT_LEFT_DCLICK(DhKindMessageWindow::OnDoubleClick)
    EVT_MOTION(DhKindMessageWindow::OnMotion)
wxEND_EVENT_TABLE()

DhKindMessageWindow::DhKindMessageWindow()
    : bubbleX_(0),
      nextY_(kFirstY),
      firstY_(kFirstY),
      layoutHeight_(kInitialVirtualHeight),
      pictures_(std::make_unique<MessagePictures>(this)) {}

DhKindMessageWindow::DhKindMessageWindow(wxWindow* parent, int id, const wxPoint& position,
                                         const wxSize& size)
    : bubbleX_(0),
      nextY_(kFirstY),
      firstY_(kFirstY),
      layoutHeight_(kInitialVirtualHeight),
      pictures_(std::make_unique<MessagePictures>(this)) {
    Create(parent, id, position, size, wxVSCROLL | wxHSCROLL, wxPanelNameStr);
    // A notch of the wheel moves about a line of text, not a few pixels.
    SetScrollRate(1, kWheelStep);
    SetVirtualSize(kVirtualWidth, kInitialVirtualHeight);
    SetBackgroundColour(*wxWHITE);
    ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_DEFAULT);
    LoadPictures();
}

DhKindMessageWindow::~DhKindMessageWindow() {
    pictures_->Stop();
    if (!openFolder_.empty()) wxFileName::Rmdir(openFolder_, wxPATH_RMDIR_RECURSIVE);
}

void DhKindMessageWindow::LoadPictures() {
    const auto load = [](const char* entry) {
        return std::unique_ptr<wxBitmap>(ImageUtil::GetBitmapResourceP(
            StringUtil::FromUtf8("image/content/message/") + entry, wxBITMAP_TYPE_PNG));
    };
    incomingBottom_ = load("incoming_bottom.png");
    incomingCenter_ = load("incoming_center.png");
    incomingTop_ = load("incoming_top.png");
    outgoingBottom_ = load("outgoing_bottom.png");
    outgoingCenter_ = load("outgoing_center.png");
    outgoingTop_ = load("outgoing_top.png");
    deletedMark_.reset(
        ImageUtil::GetBitmapResourceP("image/content/deleted.png", wxBITMAP_TYPE_PNG));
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

wxDC& DhKindMessageWindow::MeasureDc() const {
    // Made once: a memory context costs more to make than most texts cost to measure, and
    // the window's own measure makes one each time.
    if (!measure_) {
        measureBitmap_ = std::make_unique<wxBitmap>(1, 1);
        measure_ = std::make_unique<wxMemoryDC>(*measureBitmap_);
    }
    if (measure_->GetFont() != GetFont()) measure_->SetFont(GetFont());
    return *measure_;
}

wxArrayString DhKindMessageWindow::WrapText(const wxString& text, int width) const {
    wxArrayString lines;
    Wrap(MeasureDc(), text, width, [&lines](const wxString& line) { lines.Add(line); });
    return lines;
}

int DhKindMessageWindow::GetWrapWidth() const {
    const int pictureWidth = outgoingTop_->GetWidth();
    const int widest = GetClientSize().GetWidth() * kBubbleShareNumerator / kBubbleShareDenominator;
    return std::max(pictureWidth, widest) - (pictureWidth - kWrapWidth);
}

size_t DhKindMessageWindow::CountLines(const wxString& text, int width) const {
    size_t count = 0;
    Wrap(MeasureDc(), text, width, [&count](const wxString&) { ++count; });
    return count;
}

void DhKindMessageWindow::ResetMessageShow() {
    shows_.clear();
}

void DhKindMessageWindow::ChangeMessage(const Sms* conversation, int) {
    ResetMessageShow();
    nextY_ = firstY_;
    std::vector<ThumbnailPool::Job> jobs;
    MeasureDc().GetTextExtent("Ag", nullptr, &labelHeight_);
    if (conversation != nullptr) {
        for (const std::unique_ptr<Message>& message : conversation->messages) {
            AddShow(*message, *conversation, &jobs);
        }
    }
    pictures_->Start(std::move(jobs));
    layoutHeight_ = nextY_ - firstY_ + kBottomMargin;
    SetVirtualSize(kVirtualWidth, layoutHeight_);
    Scroll(0, 0);
    LayOutVisible();
    Refresh();
}

void DhKindMessageWindow::VisibleRange(int* top, int* bottom) const {
    const wxRect visible(CalcUnscrolledPosition(wxPoint(0, 0)), GetClientSize());
    *top = visible.GetTop();
    *bottom = visible.GetBottom();
}

void DhKindMessageWindow::LayOutVisible() {
    int top = 0;
    int bottom = 0;
    VisibleRange(&top, &bottom);
    for (const std::unique_ptr<MessageShow>& item : shows_) {
        MessageShow& show = *item;
        const int extentTop = show.sender.empty() ? show.topY : show.senderY;
        const int extentBottom =
            show.bottomY + show.bottomImage->GetHeight() + (show.edited ? show.lineHeight : 0);
        const bool onScreen = extentBottom >= top && extentTop <= bottom;
        if (!onScreen) {
            show.lines.Clear();
        } else if (show.lines.empty()) {
            show.lines = WrapText(show.text, GetWrapWidth());
        }
    }
}

void DhKindMessageWindow::AddShow(const Message& message, const Sms& conversation,
                                  std::vector<ThumbnailPool::Job>* jobs) {
    shows_.push_back(std::make_unique<MessageShow>());
    MessageShow& show = *shows_.back();
    const wxString& date = message.date;
    const wxString text = message.unsent ? _("This message was unsent.") : message.text;
    show.type = static_cast<int32_t>(message.type & 0xffffffffu);
    const bool sent = show.type != 0;
    bubbleX_ = sent ? kSentBubbleX : kReceivedBubbleX;
    show.textX = sent ? kSentTextX : kReceivedTextX;
    show.topImage = sent ? outgoingTop_.get() : incomingTop_.get();
    show.centerImage = sent ? outgoingCenter_.get() : incomingCenter_.get();
    show.bottomImage = sent ? outgoingBottom_.get() : incomingBottom_.get();
    show.date = date;
    show.unsent = message.unsent;
    show.edited = message.edited;
    for (const Message::Edit& edit : message.editHistory) {
        if (!show.editTip.empty()) show.editTip += "\n";
        show.editTip += edit.date + ": " + DisplayText::Cut(edit.text);
    }
    for (const Message::Reaction& reaction : message.reactions) show.badges += Glyph(reaction);
    if (message.replyTo >= 0 &&
        static_cast<size_t>(message.replyTo) < conversation.messages.size()) {
        show.quote = Quote(*conversation.messages[static_cast<size_t>(message.replyTo)]);
    }
    const int labelHeight = labelHeight_;
    if (conversation.group && !sent) {
        show.sender = message.senderName.empty() ? message.sender : message.senderName;
        show.senderY = nextY_;
        nextY_ += labelHeight + 2;
    }
    show.topX = bubbleX_;
    show.topY = nextY_;
    show.centerX = bubbleX_;
    show.centerY = nextY_ + show.topImage->GetHeight();
    show.lineSpacing = 6;
    show.textTop = 10;
    show.text = DisplayText::Cut(text);
    // The start of the text measured as one line: the height of a line in this font,
    // whatever the script (a newline would otherwise count every line into it).
    wxString oneLine = show.text.Left(kLineHeightSample);
    oneLine.Replace("\n", " ");
    int height = 0;
    int sampleWidth = 0;
    MeasureDc().GetTextExtent(oneLine.empty() ? wxString("Ag") : oneLine, &sampleWidth, &height);
    show.lineHeight = height;
    // A bubble that starts on the first screen is shown at once: keep its lines rather than
    // wrapping it twice.
    if (show.topY <= GetClientSize().GetHeight()) {
        show.lines = WrapText(show.text, GetWrapWidth());
        show.lineCount = static_cast<int32_t>(show.lines.size());
    } else if (oneLine == show.text && sampleWidth + kFitSlack <= GetWrapWidth() &&
               show.text.find_first_of("\n\r\t") == wxString::npos) {
        show.lineCount = 1;  // measured whole above and well inside a line
    } else {
        show.lineCount = static_cast<int32_t>(CountLines(show.text, GetWrapWidth()));
    }
    show.textOffset = show.quote.empty() ? 0 : show.lineHeight + show.lineSpacing;
    show.centerHeight =
        show.textTop + show.textOffset + show.lineCount * (show.lineSpacing + show.lineHeight);
    // Several lines fill the widest bubble; a single line gets what it needs, never less
    // than the bubble's picture.
    const int margin = show.topImage->GetWidth() - kWrapWidth;
    int needed = GetWrapWidth();
    if (show.lineCount <= 1) {
        // Most texts are short and on one line: their sample was all of them.
        if (oneLine == show.text && !oneLine.empty()) {
            needed = sampleWidth;
        } else {
            MeasureDc().GetTextExtent(show.text, &needed, nullptr);
        }
        int quoted = 0;
        if (!show.quote.empty()) MeasureDc().GetTextExtent(show.quote, &quoted, nullptr);
        needed = std::max(needed, quoted);
    }
    if (!message.attachments.empty()) needed = std::max(needed, kThumbnailBox);
    show.width = std::max(show.topImage->GetWidth(), std::min(needed, GetWrapWidth()) + margin);
    if (sent) {
        // A wide sent bubble moves left so that it keeps clear of the right edge.
        show.topX = std::max(
            kReceivedBubbleX,
            std::min(kSentBubbleX, GetClientSize().GetWidth() - show.width - kReceivedBubbleX));
        show.centerX = show.topX;
    }
    show.centerHeight += AddFiles(show, message, show.centerY + show.centerHeight, jobs);
    show.bottomX = show.topX;
    show.bottomY = show.centerY + show.centerHeight;
    nextY_ = show.bottomY + show.bottomImage->GetHeight() + firstY_;
    if (show.edited) nextY_ += labelHeight;
    if (!message.deletedFrom.empty()) {
        // TRANSLATORS: under a deleted message in the conversation view: where it was found
        show.deleted =
            wxString::Format(_("Deleted (%s)"), DeletedList::FromText(message.deletedFrom));
        show.deletedY = nextY_ - firstY_;
        nextY_ += std::max(labelHeight, deletedMark_->GetHeight()) + 2;
    }
}

int DhKindMessageWindow::AddFiles(MessageShow& show, const Message& message, int top,
                                  std::vector<ThumbnailPool::Job>* jobs) {
    int y = top;
    for (const Message::File& file : message.attachments) {
        MessageShow::File shown;
        shown.name = file.fileName;
        shown.path = file.path;
        shown.thumbnail = HasThumbnail(file);
        const int height = shown.thumbnail ? kThumbnailBox : show.lineHeight;
        shown.rect = wxRect(show.centerX + show.textX, y,
                            shown.thumbnail ? kThumbnailBox : show.width - 2 * show.textX, height);
        if (shown.thumbnail) {
            shown.picture = jobs->size();
            ThumbnailPool::Job job;
            job.path = StringUtil::ToUtf8(file.path);
            job.fileName = file.fileName;
            jobs->push_back(std::move(job));
        }
        show.files.push_back(shown);
        y += height + kGap;
    }
    return y - top;
}

void DhKindMessageWindow::TileCenter(wxDC& dc, const MessageShow& show, int top, int bottom) {
    const wxBitmap& piece = *show.centerImage;
    const int pieceHeight = piece.GetHeight();
    if (pieceHeight <= 0) {
        return;
    }
    // Tiles keep their places from the middle part's top; only those on screen are drawn.
    int y = show.centerY;
    if (top > y) {
        y += (top - y) / pieceHeight * pieceHeight;
    }
    const int end = std::min(show.centerY + show.centerHeight, bottom + 1);
    while (y < end) {
        const int height = std::min(pieceHeight, show.centerY + show.centerHeight - y);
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
    LayOutVisible();
    int top = 0;
    int bottom = 0;
    VisibleRange(&top, &bottom);
    for (const std::unique_ptr<MessageShow>& item : shows_) {
        const MessageShow& show = *item;
        if (show.lines.empty()) {
            continue;  // off screen: nothing to draw
        }
        DrawPiece(dc, *show.topImage, show.topX, show.topY, show.width, show.topImage->GetHeight(),
                  true);
        dc.SetTextForeground(kDateColour);
        dc.DrawText(show.date, show.topX + show.textX, show.topY + 2);
        TileCenter(dc, show, top, bottom);
        dc.SetTextForeground(show.unsent ? kDateColour : kTextColour);
        // Only the lines inside the visible strip: a bubble may be thousands of lines high.
        const int step = show.lineHeight + show.lineSpacing;
        const int firstLineY = show.centerY + show.textTop + show.textOffset;
        const int count = static_cast<int>(show.lines.size());
        const int first = step > 0 ? std::max(0, (top - firstLineY) / step) : 0;
        const int last = step > 0 ? std::min(count, (bottom - firstLineY) / step + 1) : count;
        for (int j = first; j < last; ++j) {
            const wxPoint at(show.centerX + show.textX, firstLineY + j * step);
            MarkMatches(dc, show.lines[j], at);
            dc.DrawText(show.lines[j], at);
        }
        DrawPiece(dc, *show.bottomImage, show.bottomX, show.bottomY, show.width,
                  show.bottomImage->GetHeight(), false);
        DrawExtras(dc, show);
    }
}

void DhKindMessageWindow::DrawExtras(wxDC& dc, const MessageShow& show) {
    dc.SetTextForeground(kDateColour);
    if (!show.sender.empty()) dc.DrawText(show.sender, show.topX + show.textX, show.senderY);
    if (!show.quote.empty()) {
        const int y = show.centerY + show.textTop;
        dc.SetPen(wxPen(kDateColour, 2));
        dc.DrawLine(show.centerX + show.textX, y, show.centerX + show.textX, y + show.lineHeight);
        dc.DrawText(show.quote, show.centerX + show.textX + 6, y);
    }
    if (show.edited) {
        dc.DrawText(_("Edited"), show.bottomX + show.textX,
                    show.bottomY + show.bottomImage->GetHeight());
    }
    if (!show.deleted.empty()) {
        const int x = show.bottomX + show.textX;
        dc.DrawBitmap(*deletedMark_, x, show.deletedY, true);
        dc.SetTextForeground(DomainFace::GetColour("/face/kindwindow/deleted/colour"));
        dc.DrawText(show.deleted, x + deletedMark_->GetWidth() + 4,
                    show.deletedY + (deletedMark_->GetHeight() - labelHeight_) / 2);
        dc.SetTextForeground(kDateColour);
    }
    for (const MessageShow::File& file : show.files) {
        const wxBitmap* picture = file.thumbnail ? pictures_->Get(file.picture) : nullptr;
        if (picture != nullptr && picture->IsOk()) {
            const int x = file.rect.x + (file.rect.width - picture->GetWidth()) / 2;
            const int y = file.rect.y + (file.rect.height - picture->GetHeight()) / 2;
            dc.DrawBitmap(*picture, x, y, true);
            continue;
        }
        if (file.thumbnail) {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(kPlaceholder));
            dc.DrawRectangle(file.rect);
        }
        dc.SetTextForeground(kTextColour);
        dc.DrawText(
            wxString::FromUTF8("\xF0\x9F\x93\x8E ") + file.name, file.rect.x,
            file.rect.y + (file.thumbnail ? file.rect.height / 2 - show.lineHeight / 2 : 0));
    }
    if (!show.badges.empty()) {
        wxSize extent = dc.GetTextExtent(show.badges);
        const int width = extent.GetWidth() + 10;
        const int height = extent.GetHeight() + 4;
        const bool sent = show.type != 0;
        const int x = sent ? show.topX - 6 : show.topX + show.width - width + 6;
        const int y = show.topY - height / 2;
        dc.SetPen(wxPen(kBadgeBorder));
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRoundedRectangle(x, y, width, height, height / 2);
        dc.SetTextForeground(kTextColour);
        dc.DrawText(show.badges, x + 5, y + 2);
    }
}

const MessageShow::File* DhKindMessageWindow::FileAt(const wxPoint& point) const {
    for (const std::unique_ptr<MessageShow>& show : shows_) {
        for (const MessageShow::File& file : show->files) {
            if (file.rect.Contains(point)) return &file;
        }
    }
    return nullptr;
}

void DhKindMessageWindow::OnDoubleClick(wxMouseEvent& event) {
    const MessageShow::File* file = FileAt(CalcUnscrolledPosition(event.GetPosition()));
    if (file == nullptr) {
        event.Skip();
        return;
    }
    OpenFile(*file);
}

void DhKindMessageWindow::OpenFile(const MessageShow::File& file) {
    if (openFolder_.empty()) {
        wxString base;
        if (!wxGetEnv("XDG_RUNTIME_DIR", &base) || !wxDirExists(base))
            base = wxFileName::GetTempDir();
        std::string pattern = StringUtil::ToUtf8(base + "/kelvane-open-XXXXXX");
        if (mkdtemp(&pattern[0]) == nullptr) return;  // made with mode 0700
        openFolder_ = StringUtil::FromUtf8(pattern);
    }
    // The copy carries the file's own name, so that the viewer knows its kind.
    const wxString name = file.name.AfterLast('/');
    const wxString copy =
        openFolder_ + "/" + (name.empty() || name == "." || name == ".." ? wxString("file") : name);
    if (!wxFileExists(copy) && !wxCopyFile(file.path, copy, false)) return;
    wxLaunchDefaultApplication(copy);
}

void DhKindMessageWindow::OnMotion(wxMouseEvent& event) {
    const wxPoint point = CalcUnscrolledPosition(event.GetPosition());
    wxString tip;
    for (const std::unique_ptr<MessageShow>& show : shows_) {
        if (!show->edited || show->editTip.empty()) continue;
        const wxRect label(show->bottomX, show->bottomY + show->bottomImage->GetHeight(),
                           show->width, show->lineHeight);
        if (label.Contains(point)) {
            tip = show->editTip;
            break;
        }
    }
    if (GetToolTipText() != tip) SetToolTip(tip);
    event.Skip();
}
