// The conversation view: bubble layout arithmetic, line breaking at the bubble's width,
// tiling of the middle piece, and how a real conversation looks on screen.

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <memory>
#include <string>

#include "bridge/sms.h"
#include "gui_test_support.h"
#include "window/base/display_text.h"
#include "window/content/dh_kind_message_window.h"

namespace {

std::unique_ptr<Message> NewMessage(const wxString& text, uint64_t type) {
    auto message = std::make_unique<Message>();
    message->text = text;
    message->date = "2021-03-04 05:06:07";
    message->type = type;
    return message;
}

class MessageWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "conversation", wxPoint(20, 20), wxDefaultSize);
        frame_->SetClientSize(540, 452);
        view_ = new DhKindMessageWindow(frame_, wxID_ANY, wxPoint(0, 0), wxSize(540, 452));
        frame_->Show();
        guitest::Settle();
    }
    void TearDown() override {
        frame_->Destroy();
        guitest::Settle();
    }

    int LineHeight() const {
        int height = 0;
        view_->GetTextExtent("Ag", nullptr, &height);
        return height;
    }

    wxFrame* frame_ = nullptr;
    DhKindMessageWindow* view_ = nullptr;
};

TEST_F(MessageWindowTest, AnEmptyConversationHasAVirtualHeightOfOneHundred) {
    Sms empty;
    view_->ChangeMessage(&empty, 0);
    EXPECT_TRUE(view_->GetShows().empty());
    EXPECT_EQ(view_->GetLayoutHeight(), 100);
}

TEST_F(MessageWindowTest, BubblesFollowTheLayoutArithmetic) {
    Sms conversation;
    // Three lines: two breaks of its own and short words.
    conversation.messages.push_back(NewMessage("one\ntwo\nthree", 1));
    conversation.messages.push_back(NewMessage("Hi", 0));
    conversation.messages.push_back(NewMessage("", 0x100000000ull));  // upper bits only
    view_->ChangeMessage(&conversation, 0);
    const auto& shows = view_->GetShows();
    ASSERT_EQ(shows.size(), 3u);
    const int topHeight = view_->GetTopPicture(true).GetHeight();
    const int bottomHeight = view_->GetBottomPicture(true).GetHeight();

    const MessageShow& sent = *shows[0];
    EXPECT_EQ(sent.topX, 120);
    EXPECT_EQ(sent.textX, 10);
    EXPECT_EQ(sent.topY, 20);
    EXPECT_EQ(sent.centerY, 20 + topHeight);
    EXPECT_EQ(sent.lineHeight, LineHeight());
    ASSERT_EQ(sent.lines.size(), 3u);
    EXPECT_EQ(sent.lines[0], "one");
    EXPECT_EQ(sent.lines[1], "two");
    EXPECT_EQ(sent.lines[2], "three");
    EXPECT_EQ(sent.centerHeight, 10 + 3 * (6 + sent.lineHeight));
    EXPECT_EQ(sent.bottomY, sent.centerY + sent.centerHeight);
    EXPECT_EQ(sent.date, "2021-03-04 05:06:07");

    const MessageShow& received = *shows[1];
    EXPECT_EQ(received.topX, 2);
    EXPECT_EQ(received.textX, 22);
    EXPECT_EQ(received.topY, sent.bottomY + bottomHeight + 20);
    EXPECT_EQ(received.lines.size(), 1u);
    EXPECT_EQ(received.topImage, &view_->GetTopPicture(false));

    // Only the lower 32 bits of the direction count; an empty text is one empty line.
    const MessageShow& third = *shows[2];
    EXPECT_EQ(third.type, 0);
    EXPECT_EQ(third.topX, 2);
    ASSERT_EQ(third.lines.size(), 1u);
    EXPECT_TRUE(third.lines[0].empty());

    int total = 0;
    for (const auto& show : shows) total += show->bottomY + bottomHeight - show->topY + 20;
    EXPECT_EQ(view_->GetLayoutHeight(), total + 100);

    // Another conversation replaces the bubbles.
    Sms other;
    other.messages.push_back(NewMessage("Bye", 1));
    view_->ChangeMessage(&other, 1);
    ASSERT_EQ(view_->GetShows().size(), 1u);
    EXPECT_EQ(view_->GetShows()[0]->topY, 20);
    view_->ResetMessageShow();
    EXPECT_TRUE(view_->GetShows().empty());
}

TEST_F(MessageWindowTest, LongTextsAreBrokenAtTheBubblesWidth) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"The quick brown fox jumps over the lazy dog and keeps running far past the end of "
         "the meadow until the sun sets behind the hills.",
         "words"},
        {"Supercalifragilisticexpialidocious-and-then-some-more-characters-without-any-blank",
         "one word wider than a line"},
        {"\xE6\x98\x8E\xE6\x97\xA5\xE3\x81\xAE\xE4\xBC\x9A\xE8\xAD\xB0\xE3\x81\xAF\xE5\x8D\x81"
         "\xE6\x99\x82\xE3\x81\x8B\xE3\x82\x89\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82\xE8\xB3\x87"
         "\xE6\x96\x99\xE3\x82\x92\xE5\xBF\x98\xE3\x82\x8C\xE3\x81\x9A\xE3\x81\xAB\xE6\x8C\x81"
         "\xE3\x81\xA3\xE3\x81\xA6\xE3\x81\x8D\xE3\x81\xA6\xE3\x81\x8F\xE3\x81\xA0\xE3\x81\x95"
         "\xE3\x81\x84\xE3\x80\x82",
         "a script without blanks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const wxString text = wxString::FromUTF8(c.text);
        const wxArrayString lines = view_->WrapText(text, DhKindMessageWindow::kWrapWidth);
        EXPECT_GT(lines.size(), 1u);
        wxString joined;
        for (const wxString& line : lines) {
            int width = 0;
            view_->GetTextExtent(line, &width, nullptr);
            EXPECT_LE(width, DhKindMessageWindow::kWrapWidth) << line.utf8_string();
            EXPECT_FALSE(line.empty());
            joined += line;
        }
        wxString compact = text;
        compact.Replace(" ", "");
        joined.Replace(" ", "");
        EXPECT_EQ(joined, compact) << "nothing is lost or repeated";
    }
}

TEST_F(MessageWindowTest, TheMiddlePieceIsTiledAndItsLastTileCut) {
    Sms conversation;
    conversation.messages.push_back(NewMessage("a\nb\nc\nd", 1));
    view_->ChangeMessage(&conversation, 0);
    guitest::Settle();
    const MessageShow& show = *view_->GetShows()[0];
    const wxImage center = view_->GetCenterPicture(true).ConvertToImage();
    const wxImage bottom = view_->GetBottomPicture(true).ConvertToImage();
    ASSERT_GT(show.centerHeight, center.GetHeight()) << "more than one tile";
    ASSERT_NE(show.centerHeight % center.GetHeight(), 0) << "a cut last tile";
    const wxImage screen = guitest::GrabClient(view_);
    ASSERT_TRUE(screen.IsOk());
    // Right of the text, inside the bubble: the middle piece's colour down to the last
    // pixel row of the middle part, then the bottom piece.
    const int x = 200;
    const int inPicture = x - show.centerX;
    const auto same = [](const wxImage& a, int ax, int ay, const wxImage& b, int bx, int by) {
        return a.GetRed(ax, ay) == b.GetRed(bx, by) && a.GetGreen(ax, ay) == b.GetGreen(bx, by) &&
               a.GetBlue(ax, ay) == b.GetBlue(bx, by);
    };
    for (int y = show.centerY; y < show.centerY + show.centerHeight; ++y) {
        ASSERT_TRUE(same(screen, x, y, center, inPicture, (y - show.centerY) % center.GetHeight()))
            << y;
    }
    EXPECT_TRUE(same(screen, x, show.bottomY, bottom, inPicture, 0));
}

TEST_F(MessageWindowTest, AConversationLooksLikeAChat) {
    Sms conversation;
    conversation.messages.push_back(NewMessage("Are we still on for dinner tonight?", 0));
    conversation.messages.push_back(NewMessage("Yes! 7 pm at the usual place.", 1));
    conversation.messages.push_back(NewMessage(
        "Great. I might be ten minutes late because the train from the city has been running "
        "behind schedule all week, so please order the starters without me if I am not there "
        "yet.",
        0));
    conversation.messages.push_back(
        NewMessage(wxString::FromUTF8("Kein Problem, bis später \xF0\x9F\x98\x8A"), 1));
    conversation.messages.push_back(
        NewMessage(wxString::FromUTF8("\xE5\xA5\xBD\xE7\x9A\x84\xEF\xBC\x8C\xE6\x98\x8E\xE5\xA4"
                                      "\xA9\xE8\xA7\x81\xEF\xBC\x81"),
                   0));
    conversation.messages.push_back(
        NewMessage("<b>markup</b> stays as typed & so do ampersands", 1));
    view_->ChangeMessage(&conversation, 0);
    guitest::Settle();
    const wxImage shot = guitest::GrabClient(view_);
    EXPECT_TRUE(shot.IsOk());
    guitest::SaveScreenshot(shot, "conversation-bubbles");
    view_->Scroll(0, view_->GetLayoutHeight());
    guitest::Settle();
    guitest::SaveScreenshot(guitest::GrabClient(view_), "conversation-bubbles-end");
    EXPECT_GT(view_->GetShows()[2]->lineCount, 2);
}

TEST_F(MessageWindowTest, OnlyBubblesOnScreenKeepTheirLines) {
    Sms conversation;
    for (int i = 0; i < 200; ++i) {
        conversation.messages.push_back(NewMessage(wxString::Format("message %d", i), i % 2));
    }
    view_->ChangeMessage(&conversation, 0);
    const auto& shows = view_->GetShows();
    ASSERT_EQ(shows.size(), 200u);
    EXPECT_EQ(shows.front()->lines.size(), 1u);
    EXPECT_EQ(shows.front()->lines[0], "message 0");
    EXPECT_TRUE(shows.back()->lines.empty());
    EXPECT_EQ(shows.back()->lineCount, 1);
    view_->Scroll(0, view_->GetLayoutHeight());
    view_->Refresh();
    guitest::Settle();
    EXPECT_TRUE(shows.front()->lines.empty());
    ASSERT_EQ(shows.back()->lines.size(), 1u);
    EXPECT_EQ(shows.back()->lines[0], "message 199");
}

TEST_F(MessageWindowTest, AHugeMessageIsShownCutWithAMark) {
    wxString text;
    while (text.length() <= DisplayText::kLimit + 1000) text += "lorem ipsum dolor sit amet\n";
    Sms conversation;
    conversation.messages.push_back(NewMessage(text, 1));
    view_->ChangeMessage(&conversation, 0);
    const MessageShow& show = *view_->GetShows()[0];
    EXPECT_EQ(show.text, DisplayText::Cut(text));
    EXPECT_LT(show.text.length(), text.length());
    EXPECT_TRUE(show.text.StartsWith(text.Left(1000)));
    const wxArrayString all = view_->WrapText(show.text, view_->GetWrapWidth());
    EXPECT_EQ(static_cast<size_t>(show.lineCount), all.size());
    EXPECT_TRUE(show.text.EndsWith(all.Last()));
    EXPECT_EQ(show.centerHeight, 10 + show.lineCount * (6 + show.lineHeight));
    view_->Scroll(0, view_->GetLayoutHeight());
    view_->Refresh();
    guitest::Settle();
    guitest::SaveScreenshot(guitest::GrabClient(view_), "conversation-cut-message-end");
}

}  // namespace
