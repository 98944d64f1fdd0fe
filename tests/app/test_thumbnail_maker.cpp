// Thumbnails of camera files as phones write them: every EXIF orientation comes out
// upright (told by the colours of a corner-marked picture) through both JPEG paths and
// through HEIC, whose container turn must not be applied a second time from its EXIF;
// damaged, oversized and film files get their stand-ins without being decoded.

#include <gtest/gtest.h>
#include <wx/image.h>

#include <cstdlib>
#include <string>

#include "fixture/backup_builder.h"
#include "fixture/camera_files.h"
#include "picture/heif_thumbnail_decoder.h"
#include "picture/jpeg_thumbnail_decoder.h"
#include "picture/thumbnail_maker.h"

namespace {

using fixture::CameraFiles;

// Which corner colour each corner of an upright thumbnail shows ("" when all four match).
std::string CornerMismatch(const wxImage& image) {
    const int inset = 4;
    const int xs[4] = {inset, image.GetWidth() - 1 - inset, inset, image.GetWidth() - 1 - inset};
    const int ys[4] = {inset, inset, image.GetHeight() - 1 - inset, image.GetHeight() - 1 - inset};
    std::string mismatch;
    for (int corner = 0; corner < 4; ++corner) {
        const int r = image.GetRed(xs[corner], ys[corner]);
        const int g = image.GetGreen(xs[corner], ys[corner]);
        const int b = image.GetBlue(xs[corner], ys[corner]);
        const unsigned char* want = CameraFiles::kCorners[corner];
        if (std::abs(r - want[0]) + std::abs(g - want[1]) + std::abs(b - want[2]) > 90) {
            mismatch += "corner " + std::to_string(corner) + " is " + std::to_string(r) + "," +
                        std::to_string(g) + "," + std::to_string(b) + "; ";
        }
    }
    return mismatch;
}

class ThumbnailMakerTest : public ::testing::Test {
  protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = tmp_.Path(name);
        EXPECT_TRUE(fixture::WriteFile(path, bytes));
        return path;
    }
    ThumbnailMaker::Outcome Make(const std::string& path, wxImage* image,
                                 const char* fileName = "IMG_0001.JPG") {
        return ThumbnailMaker::Make(path, fileName, image);
    }

    fixture::TempDir tmp_;
    const fixture::RgbPicture upright_ = CameraFiles::CornerMarked(400, 300);
};

}  // namespace

TEST_F(ThumbnailMakerTest, EveryJpegOrientationComesOutUprightOnBothPaths) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
        for (int exifThumbnail : {160, 0}) {
            SCOPED_TRACE("orientation " + std::to_string(orientation) + ", EXIF thumbnail " +
                         std::to_string(exifThumbnail));
            const std::string path = Write(
                "o" + std::to_string(orientation) + "_" + std::to_string(exifThumbnail) + ".jpg",
                CameraFiles::Jpeg(CameraFiles::Stored(upright_, orientation), orientation,
                                  exifThumbnail));
            wxImage thumbnail;
            ASSERT_EQ(Make(path, &thumbnail), ThumbnailMaker::kPicture);
            EXPECT_EQ(thumbnail.GetSize(), wxSize(100, 75));
            EXPECT_EQ(CornerMismatch(thumbnail), "");
        }
    }
}

// Cut right after the frame header: the size is known, the picture itself cannot decode.
std::string CutAfterFrameHeader(const std::string& jpeg) {
    const size_t frame = jpeg.find("\xFF\xC0", jpeg.rfind("JFIF"));
    const size_t length = (static_cast<unsigned char>(jpeg[frame + 2]) << 8) |
                          static_cast<unsigned char>(jpeg[frame + 3]);
    return jpeg.substr(0, frame + 2 + length);
}

TEST_F(ThumbnailMakerTest, JpegPathsPickTheExifThumbnailOnlyWhenItIsLargeEnough) {
    const long long limit = ThumbnailMaker::kMaxPixels;
    // Only a large enough EXIF thumbnail shows a picture whose body is gone.
    const std::string large =
        Write("t.jpg", CutAfterFrameHeader(CameraFiles::Jpeg(upright_, 1, 160)));
    const std::string tiny =
        Write("s.jpg", CutAfterFrameHeader(CameraFiles::Jpeg(upright_, 1, 64)));
    EXPECT_EQ(JpegThumbnailDecoder::Thumbnail(large, 100, limit).GetSize(), wxSize(100, 75));
    EXPECT_FALSE(JpegThumbnailDecoder::Thumbnail(tiny, 100, limit).IsOk());
    // Without EXIF: 1/4 of 400 x 300, the largest reduction that keeps 100 pixels.
    const std::string noExif = Write("n.jpg", CameraFiles::Jpeg(upright_, 1, 0, false));
    EXPECT_EQ(JpegThumbnailDecoder::Thumbnail(noExif, 100, limit).GetSize(), wxSize(100, 75));
    const std::string wide =
        Write("w.jpg", CameraFiles::Jpeg(CameraFiles::CornerMarked(1600, 1200), 1, 0));
    EXPECT_EQ(JpegThumbnailDecoder::Thumbnail(wide, 100, limit).GetSize(), wxSize(200, 150));
    wxImage thumbnail;
    ASSERT_EQ(Make(noExif, &thumbnail), ThumbnailMaker::kPicture);
    EXPECT_EQ(CornerMismatch(thumbnail), "");
}

TEST_F(ThumbnailMakerTest, HeicWithAndWithoutThumbnailImageIsTurnedOnce) {
    for (int orientation : {1, 3, 6, 8, 2, 5}) {
        for (int thumbnailSide : {160, 0}) {
            SCOPED_TRACE("orientation " + std::to_string(orientation) + ", thumbnail " +
                         std::to_string(thumbnailSide));
            const std::string heic = CameraFiles::Heic(CameraFiles::Stored(upright_, orientation),
                                                       orientation, thumbnailSide);
            ASSERT_FALSE(heic.empty()) << "no HEVC encoder";
            const std::string path = Write("p.heic", heic);
            const wxImage decoded =
                HeifThumbnailDecoder::Thumbnail(path, 100, ThumbnailMaker::kMaxPixels);
            // The thumbnail image when there is one, else the whole primary image.
            EXPECT_EQ(decoded.GetSize(), thumbnailSide > 0 ? wxSize(160, 120) : wxSize(400, 300));
            wxImage thumbnail;
            ASSERT_EQ(Make(path, &thumbnail, "IMG_0002.HEIC"), ThumbnailMaker::kPicture);
            EXPECT_EQ(thumbnail.GetSize(), wxSize(100, 75));
            EXPECT_EQ(CornerMismatch(thumbnail), "");
        }
    }
}

TEST_F(ThumbnailMakerTest, DamagedOversizedAndFilmFilesGetTheirStandIns) {
    const std::string jpeg = CameraFiles::Jpeg(upright_, 6, 160);
    const std::string heic = CameraFiles::Heic(upright_, 1, 160);
    ASSERT_FALSE(heic.empty());
    std::string flipped = heic;
    for (size_t i = 40; i < flipped.size(); i += 7) flipped[i] = static_cast<char>(~flipped[i]);
    // A PNG header announcing 40000 x 40000 pixels, and nothing after it.
    const std::string hugePng = std::string(
        "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\x9C\x40\0\0\x9C\x40"
        "\x08\x02\0\0\0",
        29);
    struct Case {
        const char* what;
        std::string bytes;
        const char* fileName;
        ThumbnailMaker::Outcome outcome;
    } cases[] = {
        {"JPEG cut inside its header", jpeg.substr(0, 300), "a.jpg", ThumbnailMaker::kCannotShow},
        {"JPEG magic and garbage", std::string("\xFF\xD8\xFF\xE0garbage", 11), "b.jpg",
         ThumbnailMaker::kCannotShow},
        {"HEIC cut in half", heic.substr(0, heic.size() / 2), "c.heic",
         ThumbnailMaker::kCannotShow},
        {"HEIC with scrambled bytes", flipped, "d.heic", ThumbnailMaker::kCannotShow},
        {"JPEG announcing 65535 x 65535", CameraFiles::JpegAnnouncing(65535, 65535), "e.jpg",
         ThumbnailMaker::kCannotShow},
        {"PNG announcing 40000 x 40000", hugePng, "f.png", ThumbnailMaker::kCannotShow},
        {"empty file", "", "g.jpg", ThumbnailMaker::kCannotShow},
        {"QuickTime film", CameraFiles::Mov(), "IMG_0003.MOV", ThumbnailMaker::kVideo},
        {"film known by its name only", std::string(64, '\x01'), "IMG_0004.MP4",
         ThumbnailMaker::kVideo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wxImage thumbnail;
        EXPECT_EQ(Make(Write("x", c.bytes), &thumbnail, c.fileName), c.outcome);
        EXPECT_FALSE(thumbnail.IsOk());
    }
    wxImage thumbnail;
    EXPECT_EQ(Make(tmp_.Path("missing.jpg"), &thumbnail), ThumbnailMaker::kCannotShow);
}

TEST_F(ThumbnailMakerTest, OtherFormatsAreDecodedWholeAndFitted) {
    wxImage screenshot(1170, 2532);
    screenshot.SetRGB(wxRect(0, 0, 1170, 2532), 40, 90, 200);
    const std::string png = tmp_.Path("IMG_0005.PNG");
    ASSERT_TRUE(screenshot.SaveFile(png, wxBITMAP_TYPE_PNG));
    wxImage thumbnail;
    ASSERT_EQ(Make(png, &thumbnail, "IMG_0005.PNG"), ThumbnailMaker::kPicture);
    EXPECT_EQ(thumbnail.GetSize(), wxSize(46, 100));
    EXPECT_EQ(thumbnail.GetBlue(20, 50), 200);
}
