#include "picture/thumbnail_maker.h"

#include <wx/log.h>

#include <algorithm>

#include "common/string_util.h"
#include "picture/heif_thumbnail_decoder.h"
#include "picture/jpeg_thumbnail_decoder.h"
#include "picture/picture_format.h"

namespace {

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

ThumbnailMaker::Outcome ThumbnailMaker::Make(const std::string& path, const wxString& fileName,
                                             wxImage* thumbnail) {
    if (path.empty()) return kCannotShow;
    const std::string head = PictureFormat::ReadHead(path);
    if (head.empty()) return kCannotShow;
    const PictureFormat::Kind kind = PictureFormat::Detect(head, fileName);
    wxImage picture;
    switch (kind) {
        case PictureFormat::kVideo:
            return kVideo;
        case PictureFormat::kJpeg:
            picture = JpegThumbnailDecoder::Thumbnail(path, kBox, kMaxPixels);
            break;
        case PictureFormat::kHeif:
            picture = HeifThumbnailDecoder::Thumbnail(path, kBox, kMaxPixels);
            break;
        default:
            picture = FullDecode(path, head, kind);
            break;
    }
    if (!picture.IsOk() || picture.GetWidth() <= 0 || picture.GetHeight() <= 0) return kCannotShow;
    *thumbnail = Fit(picture);
    return kPicture;
}
