#include "picture/thumbnail_maker.h"

#include <unistd.h>
#include <wx/log.h>

#include <algorithm>
#include <atomic>

#include "common/string_util.h"
#include "picture/heif_thumbnail_decoder.h"
#include "picture/jpeg_thumbnail_decoder.h"
#include "picture/picture_format.h"

namespace {

const int kReadWhereItLies = -2;
std::atomic<ThumbnailMaker::Opener> gOpener{nullptr};

// Formats without a fast path: wxWidgets decodes them whole, after their header's size
// passed the limit where the header tells it.
wxImage FullDecode(const std::string& path, const std::string& head, PictureFormat::Kind kind) {
    long long width = 0;
    long long height = 0;
    if (PictureFormat::HeaderSize(head, kind, &width, &height) &&
        (width <= 0 || height <= 0 || width * height > ThumbnailMaker::kMaxPixels)) {
        return wxImage();
    }
    wxLogNull quiet;  // an unreadable file is no message
    wxImage image;
    if (!image.LoadFile(StringUtil::FromUtf8(path), wxBITMAP_TYPE_ANY, -1) || !image.IsOk()) {
        return wxImage();
    }
    return image;
}

}  // namespace

wxSize ThumbnailMaker::FitSize(int width, int height) {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float r = w / (h / kBox);
    int fitWidth = kBox;
    int fitHeight = kBox;
    if (r - kBox <= 0)
        fitWidth = static_cast<int>(r);
    else
        fitHeight = static_cast<int>(h / (w / kBox));
    return wxSize(std::max(1, fitWidth), std::max(1, fitHeight));
}

wxImage ThumbnailMaker::Fit(const wxImage& image) {
    const wxSize size = FitSize(image.GetWidth(), image.GetHeight());
    if (size == image.GetSize()) return image;
    return image.Scale(size.x, size.y, wxIMAGE_QUALITY_HIGH);
}

void ThumbnailMaker::SetOpener(Opener opener) {
    gOpener.store(opener);
}

ThumbnailMaker::Outcome ThumbnailMaker::Make(const std::string& path, const wxString& fileName,
                                             wxImage* thumbnail) {
    wxImage picture;
    const Outcome outcome = Picture(path, fileName, kBox, &picture);
    if (outcome == kPicture) *thumbnail = Fit(picture);
    return outcome;
}

ThumbnailMaker::Outcome ThumbnailMaker::Picture(const std::string& path, const wxString& fileName,
                                                int box, wxImage* picture) {
    if (path.empty()) return kCannotShow;
    const Opener opener = gOpener.load();
    const int fd = opener != nullptr ? opener(path.c_str()) : kReadWhereItLies;
    if (fd == kReadWhereItLies) return MakeFrom(path, fileName, box, picture);
    if (fd < 0) return kCannotShow;
    const Outcome outcome = MakeFrom("/proc/self/fd/" + std::to_string(fd), fileName, box, picture);
    close(fd);
    return outcome;
}

ThumbnailMaker::Outcome ThumbnailMaker::MakeFrom(const std::string& path, const wxString& fileName,
                                                 int box, wxImage* picture) {
    const std::string head = PictureFormat::ReadHead(path);
    if (head.empty()) return kCannotShow;
    const PictureFormat::Kind kind = PictureFormat::Detect(head, fileName);
    wxImage decoded;
    switch (kind) {
        case PictureFormat::kVideo:
            return kVideo;
        case PictureFormat::kJpeg:
            decoded = JpegThumbnailDecoder::Thumbnail(path, box, kMaxPixels);
            break;
        case PictureFormat::kHeif:
            decoded = HeifThumbnailDecoder::Thumbnail(path, box, kMaxPixels);
            break;
        default:
            decoded = FullDecode(path, head, kind);
            break;
    }
    if (!decoded.IsOk() || decoded.GetWidth() <= 0 || decoded.GetHeight() <= 0) return kCannotShow;
    *picture = decoded;
    return kPicture;
}
