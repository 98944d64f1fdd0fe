/*
 * The conversation view beside the message list: one conversation as a column of speech
 * bubbles, received messages on the left, sent ones on the right, each with its date on
 * top and its text wrapped to the bubble's width. A group's received bubbles carry their
 * sender's name above them; pictures and films of a message show as thumbnails inside its
 * bubble (made off the GUI thread), other files as their name, and a double-click opens a
 * file with the desktop's viewer; tapbacks sit as badges on the bubble's corner, an edited
 * message says so under its bubble (the earlier texts in the tooltip), an unsent one says
 * that it was, a deleted one (shown in its place by date) says so and where it was found
 * under its bubble, with the theme's waste-bin mark, and a reply quotes the first line of what it
 * answers. The geometry is made once per conversation (ChangeMessage); the lines of a bubble are
 * kept only while it is on screen, and painting draws only the lines that are visible, so neither a
 * conversation of thousands of messages nor one message of megabytes grows memory beyond a small
 * multiple of the texts shown. Texts longer than DisplayText::kLimit are shown cut.
 */
#ifndef KELVANE_DH_KIND_MESSAGE_WINDOW_H
#define KELVANE_DH_KIND_MESSAGE_WINDOW_H

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/scrolwin.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "window/content/message_pictures.h"
#include "window/content/message_show.h"

class Message;
class Sms;

class DhKindMessageWindow : public wxScrolled<wxWindow> {
  public:
    // Width available to one line of message text inside a bubble of the pictures' width.
    static constexpr int kWrapWidth = 172;
    // The square a file's thumbnail takes inside its bubble.
    static constexpr int kThumbnailBox = 100;
    static constexpr int kVirtualWidth = 400;

    DhKindMessageWindow();
    // Creates the view (scrolling by single pixels, white, no horizontal bar) and loads
    // the six bubble pictures; a missing picture ends the program with the skin message.
    DhKindMessageWindow(wxWindow* parent, int id, const wxPoint& position, const wxSize& size);
    ~DhKindMessageWindow() override;

    // Lays out every message of conversation (not owned; may be null for none) and
    // repaints; the previous bubbles are discarded first. row is the conversation's row in
    // the list grid.
    void ChangeMessage(const Sms* conversation, int row);
    // Forgets the bubbles without repainting.
    void ResetMessageShow();
    // Marks every occurrence of text (in any letter case) in the texts shown; an empty
    // text marks nothing.
    void SetMark(const wxString& text);
    const wxString& GetMark() const { return mark_; }

    const std::vector<std::unique_ptr<MessageShow>>& GetShows() const { return shows_; }
    int GetFirstY() const { return firstY_; }
    // The height of the laid-out conversation (the view's virtual height).
    int GetLayoutHeight() const { return layoutHeight_; }
    const wxBitmap& GetTopPicture(bool sent) const;
    const wxBitmap& GetCenterPicture(bool sent) const;
    const wxBitmap& GetBottomPicture(bool sent) const;
    // The thumbnails of the conversation's files, in the order of the bubbles.
    MessagePictures& GetPictures() { return *pictures_; }
    // The file of a bubble at point (view coordinates); null where there is none.
    const MessageShow::File* FileAt(const wxPoint& point) const;

    // Breaks text into lines no wider than width in the window's font: at newlines, then
    // between words, and inside a word that is wider than a whole line. An empty text is
    // one empty line.
    wxArrayString WrapText(const wxString& text, int width) const;
    // The width message texts are wrapped at: as much as fits in a bubble two thirds as
    // wide as the view, at least kWrapWidth.
    int GetWrapWidth() const;
    // The number of lines WrapText gives, without keeping them.
    size_t CountLines(const wxString& text, int width) const;

  private:
    void LoadPictures();
    // The context texts are measured in, in the window's font.
    wxDC& MeasureDc() const;
    // Gives the bubbles on screen their lines and takes them from all others.
    void LayOutVisible();
    void VisibleRange(int* top, int* bottom) const;
    void AddShow(const Message& message, const Sms& conversation,
                 std::vector<ThumbnailPool::Job>* jobs);
    // Lays out the files of message below the bubble's text; their height.
    int AddFiles(MessageShow& show, const Message& message, int top,
                 std::vector<ThumbnailPool::Job>* jobs);
    void DrawExtras(wxDC& dc, const MessageShow& show);
    // Copies the file into the private folder under its own name and opens it there.
    void OpenFile(const MessageShow::File& file);
    void OnDoubleClick(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    // Tiles the middle piece down the bubble, within the visible strip top to bottom.
    void TileCenter(wxDC& dc, const MessageShow& show, int top, int bottom);
    void MarkMatches(wxDC& dc, const wxString& line, const wxPoint& at) const;
    void OnPaint(wxPaintEvent& event);

    std::vector<std::unique_ptr<MessageShow>> shows_;
    int32_t bubbleX_;
    int32_t nextY_;
    int32_t firstY_;
    int32_t layoutHeight_;
    int labelHeight_ = 0;  // a line of the view's font: sender names and "Edited"
    wxString mark_;        // lowered; the search of the message list
    std::unique_ptr<MessagePictures> pictures_;
    wxString openFolder_;  // private folder of the files opened; made on the first one
    mutable std::unique_ptr<wxBitmap> measureBitmap_;
    mutable std::unique_ptr<wxMemoryDC> measure_;
    std::unique_ptr<wxBitmap> incomingBottom_;
    std::unique_ptr<wxBitmap> incomingCenter_;
    std::unique_ptr<wxBitmap> incomingTop_;
    std::unique_ptr<wxBitmap> outgoingBottom_;
    std::unique_ptr<wxBitmap> outgoingCenter_;
    std::unique_ptr<wxBitmap> outgoingTop_;
    std::unique_ptr<wxBitmap> deletedMark_;

    wxDECLARE_DYNAMIC_CLASS(DhKindMessageWindow);
    wxDECLARE_EVENT_TABLE();
};

#endif
