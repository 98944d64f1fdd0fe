// Skin pictures: the cut check, mask conversion, and the shipped theme archive (every
// picture decodes and every rectangle the windows cut fits inside its picture).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/domain_face.h"
#include "common/image_util.h"
#include "common/product_info.h"

namespace {

wxImage Filled(int width, int height, unsigned char r, unsigned char g, unsigned char b) {
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), r, g, b);
    return image;
}

TEST(ImageUtil, ConvertMaskToAlpha) {
    wxImage image(2, 1);
    image.SetRGB(0, 0, 255, 0, 255);
    image.SetRGB(1, 0, 255, 0, 254);
    image.SetMaskColour(255, 0, 255);
    ImageUtil::ConvertMaskToAlpha(image);
    ASSERT_TRUE(image.HasAlpha());
    EXPECT_EQ(image.GetAlpha(0, 0), 0);
    EXPECT_EQ(image.GetAlpha(1, 0), 255);
    EXPECT_FALSE(image.HasMask());
}

TEST(ImageUtil, FitsInside) {
    const wxSize picture(100, 100);
    EXPECT_FALSE(ImageUtil::FitsInside(picture, 10, 10, 100, 50));
    EXPECT_TRUE(ImageUtil::FitsInside(picture, 0, 50, 100, 50));
    EXPECT_TRUE(ImageUtil::FitsInside(picture, 0, 0, 100, 100));
    EXPECT_FALSE(ImageUtil::FitsInside(picture, 0, 0, 101, 1));
    EXPECT_FALSE(ImageUtil::FitsInside(picture, -1, 0, 10, 10));
    EXPECT_FALSE(ImageUtil::FitsInside(picture, 0, 0, 0, 10));
    EXPECT_FALSE(ImageUtil::FitsInside(picture, 2147483000, 0, 2000, 10));
}

TEST(ImageUtil, CutCopiesTheRectangle) {
    wxImage image = Filled(100, 100, 10, 20, 30);
    image.SetRGB(wxRect(0, 50, 100, 50), 200, 100, 50);
    wxBitmap source(image);
    wxBitmap half = ImageUtil::GetBackgroundImageFromPosition(source, 0, 50, 100, 50);
    ASSERT_TRUE(half.IsOk());
    EXPECT_EQ(half.GetSize(), wxSize(100, 50));
    const wxImage copy = half.ConvertToImage();
    EXPECT_EQ(copy.GetRed(0, 0), 200);
    EXPECT_EQ(copy.GetBlue(99, 49), 50);
    std::unique_ptr<wxBitmap> owned(
        ImageUtil::GetBackgroundImageFromPositionP(source, 5, 0, 10, 60));
    EXPECT_EQ(owned->GetSize(), wxSize(10, 60));
}

TEST(ImageUtil, CutThatDoesNotFitStopsTheProgram) {
    wxBitmap source(Filled(100, 100, 0, 0, 0));
    EXPECT_EXIT(ImageUtil::GetBackgroundImageFromPosition(source, 10, 10, 100, 50),
                ::testing::ExitedWithCode(EXIT_FAILURE),
                " face config is wrong. x=10,y=10,width=100,height=50; \nMax width is 100,Max "
                "height is 100.\n\\(x\\+width\\) must <= Max width AND \\(y\\+height\\) must <= "
                "Max height");
}

TEST(ImageUtil, MissingPictureStopsTheProgram) {
    EXPECT_EXIT(ImageUtil::GetBitmapResource("image/base/none.png", wxBITMAP_TYPE_PNG),
                ::testing::ExitedWithCode(EXIT_FAILURE),
                "picture can not load: image/base/none.png");
    EXPECT_FALSE(
        ImageUtil::LoadArchiveImage("/nonexistent.zip", "image/base/bg.png", wxBITMAP_TYPE_PNG)
            .IsOk());
}

// ---------------------------------------------------------------- the shipped theme

wxSize Shipped(const std::string& entry) {
    const wxImage image =
        ImageUtil::LoadArchiveImage(GetThemeArchivePath(), entry, wxBITMAP_TYPE_PNG);
    EXPECT_TRUE(image.IsOk()) << entry;
    return image.IsOk() ? image.GetSize() : wxSize(0, 0);
}

TEST(ShippedTheme, EveryPictureDecodes) {
    const char* entries[] = {
        "image/base/bg.png",
        "image/base/bg2.png",
        "image/base/big-normal.png",
        "image/base/big-current.png",
        "image/base/big-pressed.png",
        "image/base/delete.png",
        "image/base/lock.png",
        "application/application.png",
        "image/toolbar/home-normal.png",
        "image/toolbar/home-current.png",
        "image/toolbar/home-pressed.png",
        "image/toolbar/help-normal.png",
        "image/toolbar/help-current.png",
        "image/toolbar/help-pressed.png",
        "image/content/call-history.png",
        "image/content/contacts.png",
        "image/content/messages.png",
        "image/content/message_attachment.png",
        "image/content/notes.png",
        "image/content/safari.png",
        "image/content/calendar.png",
        "image/content/reminders.png",
        "image/content/voice-memos.png",
        "image/content/camera-roll.png",
        "image/content/photos.png",
        "image/content/unload_picture.png",
        "image/content/message/incoming_top.png",
        "image/content/message/incoming_center.png",
        "image/content/message/incoming_bottom.png",
        "image/content/message/outgoing_top.png",
        "image/content/message/outgoing_center.png",
        "image/content/message/outgoing_bottom.png",
    };
    for (const char* entry : entries) {
        EXPECT_GT(Shipped(entry).GetWidth(), 0) << entry;
    }
    std::unique_ptr<wxBitmap> bitmap(
        ImageUtil::GetBitmapResourceP("image/content/unload_picture.png", wxBITMAP_TYPE_PNG));
    EXPECT_TRUE(bitmap->IsOk());
    EXPECT_LE(bitmap->GetWidth(), 100);
}

TEST(ShippedTheme, PicturesOfOneUseShareTheirSize) {
    const wxSize big = Shipped("image/base/big-normal.png");
    EXPECT_EQ(Shipped("image/base/big-current.png"), big);
    EXPECT_EQ(Shipped("image/base/big-pressed.png"), big);
    EXPECT_EQ(Shipped("image/base/lock.png"), Shipped("image/base/delete.png"));
    for (const char* tool : {"home", "help"}) {
        const std::string prefix = std::string("image/toolbar/") + tool;
        EXPECT_EQ(Shipped(prefix + "-current.png"), Shipped(prefix + "-normal.png"));
        EXPECT_EQ(Shipped(prefix + "-pressed.png"), Shipped(prefix + "-normal.png"));
    }
    for (const char* kind :
         {"call-history", "contacts", "messages", "message_attachment", "notes", "safari",
          "calendar", "reminders", "voice-memos", "camera-roll", "photos"}) {
        EXPECT_EQ(Shipped(std::string("image/content/") + kind + ".png"), wxSize(16, 16)) << kind;
    }
    for (const char* side : {"incoming", "outgoing"}) {
        const std::string prefix = std::string("image/content/message/") + side;
        const int width = Shipped(prefix + "_top.png").GetWidth();
        EXPECT_EQ(Shipped(prefix + "_center.png").GetWidth(), width);
        EXPECT_EQ(Shipped(prefix + "_bottom.png").GetWidth(), width);
        // The date is drawn 2 pixels into the top piece.
        EXPECT_GE(Shipped(prefix + "_top.png").GetHeight(), 20);
    }
}

// Every rectangle the windows cut out of a skin picture, checked against the shipped
// face.xml, so the installed skin can never stop the program with "face config is wrong".
TEST(ShippedTheme, EveryCutFits) {
    ASSERT_EQ(DomainFace::LoadFace(GetFaceFilePath()), 0);
    const wxSize bg = Shipped("image/base/bg.png");
    const wxSize bg2 = Shipped("image/base/bg2.png");
    EXPECT_EQ(bg, bg2);
    EXPECT_LE(bg.GetWidth(), 1366);
    EXPECT_LE(bg.GetHeight() + 80, 768);  // title and menu bars included
    const struct {
        const char* key;
        wxSize picture;
    } cuts[] = {{"/face/toolwindow", bg}, {"/face/listwindow", bg}, {"/face/kindwindow", bg2}};
    for (const auto& cut : cuts) {
        const wxRect r = *DomainFace::GetEntry(cut.key);
        EXPECT_TRUE(ImageUtil::FitsInside(cut.picture, r.x, r.y, r.width, r.height)) << cut.key;
    }
    // The big buttons' left and middle slices, and a right slice that is left over.
    const wxRect crop = *DomainFace::GetEntry("/face/base-button/big-button-crop");
    for (const char* state : {"normal", "current", "pressed"}) {
        const wxSize picture = Shipped(std::string("image/base/big-") + state + ".png");
        const int h = picture.GetHeight();
        EXPECT_TRUE(ImageUtil::FitsInside(picture, 0, 0, crop.x, h)) << state;
        EXPECT_TRUE(ImageUtil::FitsInside(picture, crop.x, 0, crop.width, h)) << state;
        EXPECT_GT(picture.GetWidth() - crop.x - crop.width, 0) << state;
    }
    // Buttons cut their backdrop from their screen's piece: they must start inside it.
    const wxRect list = *DomainFace::GetEntry("/face/listwindow");
    const wxRect kind = *DomainFace::GetEntry("/face/kindwindow");
    const wxRect tool = *DomainFace::GetEntry("/face/toolwindow");
    const wxPoint scan = DomainFace::GetEntry("/face/listwindow/scan-button")->GetPosition();
    EXPECT_TRUE(wxRect(list.GetSize()).Contains(scan));
    for (const char* key : {"/face/kindwindow/recover-button", "/face/kindwindow/back-button"}) {
        EXPECT_TRUE(wxRect(kind.GetSize()).Contains(DomainFace::GetEntry(key)->GetPosition()))
            << key;
    }
    const wxRect home = *DomainFace::GetEntry("/face/toolwindow/home-button");
    EXPECT_TRUE(wxRect(tool.GetSize()).Contains(home.GetPosition()));
    // A big button fits below its screen's grid and above the screen's bottom.
    EXPECT_LE(scan.y + crop.height + Shipped("image/base/big-normal.png").GetHeight(), list.height);
    for (auto& entry : gFaceConfigMap) {
        delete entry.second;
    }
    gFaceConfigMap.clear();
}

}  // namespace
