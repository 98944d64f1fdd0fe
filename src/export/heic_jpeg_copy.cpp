#include "export/heic_jpeg_copy.h"

#include <libexif/exif-data.h>
#include <turbojpeg.h>
#include <wx/image.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "picture/heif_thumbnail_decoder.h"
#include "picture/picture_format.h"
#include "picture/thumbnail_maker.h"

namespace {

struct TjDestroy {
    void operator()(void* handle) const { tjDestroy(handle); }
};
struct ExifDataUnref {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

const char kExifHeader[] = "Exif\0\0";

std::string Big16(size_t value) {
    return std::string{static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
}

std::string EncodeJpeg(const wxImage& image) {
    std::unique_ptr<void, TjDestroy> handle(tjInitCompress());
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (!handle ||
        tjCompress2(handle.get(), image.GetData(), image.GetWidth(), 0, image.GetHeight(), TJPF_RGB,
                    &out, &size, TJSAMP_420, HeicJpegCopy::kQuality, 0) != 0) {
        tjFree(out);
        return std::string();
    }
    std::string jpeg(reinterpret_cast<char*>(out), size);
    tjFree(out);
    return jpeg;
}

// The picture's EXIF as an APP1 payload for the upright copy; "" when it has none.
std::string UprightExif(const std::string& tiff) {
    if (tiff.empty()) return std::string();
    const std::string block = std::string(kExifHeader, 6) + tiff;
    std::unique_ptr<ExifData, ExifDataUnref> data(exif_data_new());
    if (!data) return std::string();
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data.get(), reinterpret_cast<const unsigned char*>(block.data()),
                        static_cast<unsigned int>(block.size()));
    const ExifByteOrder order = exif_data_get_byte_order(data.get());
    ExifEntry* turn = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (turn != nullptr && turn->format == EXIF_FORMAT_SHORT && turn->size >= 2) {
        exif_set_short(turn->data, order, 1);
    }
    // The HEIC's small picture would show the turn the copy no longer has.
    free(data->data);
    data->data = nullptr;
    data->size = 0;
    unsigned char* saved = nullptr;
    unsigned int size = 0;
    exif_data_save_data(data.get(), &saved, &size);
    std::string out;
    // An APP1 segment holds at most 65533 bytes of payload.
    if (saved != nullptr && size >= 6 && size <= 65533)
        out.assign(reinterpret_cast<char*>(saved), size);
    free(saved);
    return out;
}

}  // namespace

bool HeicJpegCopy::IsHeif(const std::string& path) {
    return PictureFormat::Detect(PictureFormat::ReadHead(path), wxString()) == PictureFormat::kHeif;
}

std::string HeicJpegCopy::CopyName(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    return (dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot)) + ".jpg";
}

std::string HeicJpegCopy::Encode(const std::string& source) {
    const wxImage picture = HeifThumbnailDecoder::Primary(source, ThumbnailMaker::kMaxPixels);
    if (!picture.IsOk()) return std::string();
    const std::string jpeg = EncodeJpeg(picture);
    if (jpeg.size() < 2) return std::string();
    const std::string exif = UprightExif(HeifThumbnailDecoder::Exif(source));
    if (exif.empty()) return jpeg;
    return jpeg.substr(0, 2) + "\xFF\xE1" + Big16(exif.size() + 2) + exif + jpeg.substr(2);
}

HashedCopy::Result HeicJpegCopy::Write(const std::string& source, int folder,
                                       const std::string& name, int64_t modified,
                                       HashedCopy* copy) {
    const std::string jpeg = Encode(source);
    if (jpeg.empty()) return HashedCopy::kSourceMissing;
    return copy->CopyBytes(jpeg, folder, {name}, modified);
}
