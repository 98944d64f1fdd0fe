// The conversation view of group chats and of what the device showed around a text: the
// sender's name above a group's received bubbles, a tapback badge on the bubble's corner,
// a picture inside its bubble (found by its pixels once the picture pool made it), and
// edited, unsent and reply bubbles.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <memory>
#include <string>

#include "bridge/sms.h"
#include "fixture/backup_builder.h"
#include "gui_test_support.h"
#include "window/content/dh_kind_message_window.h"

namespace {

std::unique_ptr<Message> Said(const char* text, bool mine, const char* senderName = "") {
    auto message = std::make_unique<Message>();
    message->text = wxString::FromUTF8(text);
    message->date = "2024-03-01 10:00:00";
    message->type = mine ? 1 : 0;
    message->sender = mine ? "" : "+15551234567";
    message->senderName = wxString::FromUTF8(senderName);
    return message;
}

// Pixels of image inside rect that satisfy test.
template <class Test>
int CountPixels(const wxImage& image, const wxRect& rect, Test test) {
    int count = 0;
    const wxRect inside = rect.Intersect(wxRect(0, 0, image.GetWidth(), image.GetHeight()));
    for (int y = inside.GetTop(); y <= inside.GetBottom(); ++y) {
        for (int x = inside.GetLeft(); x <= inside.GetRight(); ++x) {
            count += test(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) ? 1 : 0;
        }
    }
    return count;
}

class ConversationViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "group", wxPoint(20, 20), wxDefaultSize);
        frame_->SetClientSize(540, 600);
        view_ = new DhKindMessageWindow(frame_, wxID_ANY, wxPoint(0, 0), wxSize(540, 600));
        frame_->Show();
        guitest::Settle();
    }
    void TearDown() override {
        frame_->Destroy();
        guitest::Settle();
    }
    wxImage Shown() {
        view_->Refresh();
        view_->Update();
        guitest::Settle();
        return guitest::GrabClient(view_);
    }

    wxFrame* frame_ = nullptr;
    DhKindMessageWindow* view_ = nullptr;
};

TEST_F(ConversationViewTest, GroupBubblesShowTheirSenderAboveAndTheirTapbacksOnTheCorner) {
    Sms group;
    group.group = true;
    group.another = "Climbing";
    group.messages.push_back(Said("Saturday at the crag?", false, "Ann Lee"));
    group.messages.push_back(Said("I'm in", true));
    group.messages.push_back(Said("Me too", false, ""));  // no name: the handle
    view_->ChangeMessage(&group, 0);
    const wxImage plain = Shown();
    const auto& shows = view_->GetShows();
    ASSERT_EQ(shows.size(), 3u);
    EXPECT_EQ(shows[0]->sender, "Ann Lee");
    EXPECT_TRUE(shows[1]->sender.empty());
    EXPECT_EQ(shows[2]->sender, "+15551234567");
    // The name is drawn in the strip above its bubble, which stays white without it.
    const MessageShow& ann = *shows[0];
    const wxRect nameStrip(ann.topX, ann.senderY, 80, ann.topY - ann.senderY);
    const auto dark = [](int r, int g, int b) { return r + g + b < 3 * 180; };
    EXPECT_GT(CountPixels(plain, nameStrip, dark), 15);
    const wxRect sentStrip(shows[1]->topX, shows[1]->topY - 16, 80, 14);
    EXPECT_EQ(CountPixels(plain, sentStrip, dark), 0);

    // A tapback puts a badge on the received bubble's upper right corner.
    group.messages[0]->reactions.push_back({"love", "", "+15557654321", "Bob"});
    view_->ChangeMessage(&group, 0);
    const wxImage reacted = Shown();
    const MessageShow& loved = *view_->GetShows()[0];
    EXPECT_FALSE(loved.badges.empty());
    const wxRect corner(loved.topX + loved.width - 50, loved.topY - 14, 60, 26);
    int changed = 0;
    for (int y = corner.GetTop(); y <= corner.GetBottom(); ++y) {
        for (int x = corner.GetLeft(); x <= corner.GetRight(); ++x) {
            changed += plain.GetRed(x, y) != reacted.GetRed(x, y) ||
                       plain.GetGreen(x, y) != reacted.GetGreen(x, y) ||
                       plain.GetBlue(x, y) != reacted.GetBlue(x, y);
        }
    }
    EXPECT_GT(changed, 60);
    guitest::SaveScreenshot(reacted, "conversation-group");
}

TEST_F(ConversationViewTest, APictureShowsInsideItsBubbleOnceMade) {
    fixture::TempDir tmp;
    wxImage magenta(300, 200);
    magenta.SetRGB(wxRect(0, 0, 300, 200), 255, 0, 255);
    const std::string path = tmp.Path("IMG_0001.JPG");
    ASSERT_TRUE(magenta.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_JPEG));
    Sms chat;
    chat.messages.push_back(Said("Look", false));
    chat.messages.back()->attachments.push_back(
        {"IMG_1.JPG", wxString::FromUTF8(path), "Library/SMS/Attachments/a/IMG_1.JPG", 1, true});
    chat.messages.back()->attachments.push_back(
        {"notes.pdf", wxString::FromUTF8(tmp.Path("notes.pdf")), "x/notes.pdf", 1, false});
    view_->ChangeMessage(&chat, 0);
    ASSERT_TRUE(guitest::WaitFor("the thumbnails", [this] { return view_->GetPictures().Done(); }));
    const wxImage shown = Shown();
    const MessageShow& show = *view_->GetShows()[0];
    ASSERT_EQ(show.files.size(), 2u);
    const wxRect picture = show.files[0].rect;
    EXPECT_TRUE(show.files[0].thumbnail);
    EXPECT_FALSE(show.files[1].thumbnail);
    EXPECT_GE(picture.GetTop(), show.centerY);
    EXPECT_LE(picture.GetBottom(), show.bottomY);
    const auto pink = [](int r, int g, int b) { return r > 230 && g < 40 && b > 230; };
    // 100 x 66 once fitted into the thumbnail's square.
    EXPECT_GT(CountPixels(shown, picture, pink), 90 * 60);
    EXPECT_EQ(view_->FileAt(show.files[1].rect.GetPosition()), &show.files[1]);
    guitest::SaveScreenshot(shown, "conversation-picture");
}

TEST_F(ConversationViewTest, EditedUnsentAndReplyBubblesSayWhatHappened) {
    Sms chat;
    chat.messages.push_back(Said("Dinner at 7?", false));
    chat.messages.push_back(Said("Dinner at 8", true));
    chat.messages.back()->edited = true;
    chat.messages.back()->editHistory.push_back({"Dinner at 6", "2024-03-01 09:59:00"});
    chat.messages.push_back(Said("", false));
    chat.messages.back()->unsent = true;
    chat.messages.push_back(Said("Fine", false));
    chat.messages.back()->replyTo = 0;
    view_->ChangeMessage(&chat, 0);
    const auto& shows = view_->GetShows();
    ASSERT_EQ(shows.size(), 4u);
    EXPECT_TRUE(shows[1]->edited);
    EXPECT_EQ(shows[1]->editTip, "2024-03-01 09:59:00: Dinner at 6");
    EXPECT_EQ(shows[2]->text, "This message was unsent.");
    EXPECT_EQ(shows[3]->quote, "Dinner at 7?");
    EXPECT_GT(shows[3]->textOffset, 0);
    // "Edited" takes a line under its bubble: the next bubble starts lower.
    EXPECT_GT(shows[2]->topY - (shows[1]->bottomY + shows[1]->bottomImage->GetHeight()), 20);
    guitest::SaveScreenshot(Shown(), "conversation-edits");
}

}  // namespace
