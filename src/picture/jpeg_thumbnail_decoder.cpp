#include "picture/jpeg_thumbnail_decoder.h"

#include <libexif/exif-data.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/file_util.h"
#include "picture/exif_orientation.h"

namespace {

struct FileClose {
    void operator()(FILE* file) const { fclose(file); }
};
struct TjDestroy {
    void operator()(void* handle) const { tjDestroy(handle); }
};
struct ExifDataUnref {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

// An EXIF thumbnail whose proportions differ more than this from the picture's carries
// bars or crops: the reduced decode of the picture itself is shown instead.
const double kProportionSlack = 0.05;

std::unique_ptr<void, TjDestroy>& DecompressorSlot() {
    thread_local std::unique_ptr<void, TjDestroy> handle;
    return handle;
}

tjhandle Decompressor() {
    std::unique_ptr<void, TjDestroy>& handle = DecompressorSlot();
    if (!handle) handle.reset(tjInitDecompress());
    return handle.get();
}

// A decompressor that failed half-way can stay in a state that refuses the next picture:
// the next call gets a fresh one.
void DropDecompressor() {
    DecompressorSlot().reset();
}

int ReadByte(FILE* file) {
    return fgetc(file);
}

int ReadBig16(FILE* file) {
    const int high = fgetc(file);
    const int low = fgetc(file);
    return high < 0 || low < 0 ? -1 : (high << 8) | low;
}

bool IsFrameMarker(int marker) {
    // SOF0 to SOF15 except DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The smallest scaled size that still has box pixels on the longer side.
tjscalingfactor ChooseScale(int width, int height, int box) {
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    tjscalingfactor best = {1, 1};
    long long bestArea = static_cast<long long>(width) * height;
    for (int i = 0; factors != nullptr && i < count; ++i) {
        const int w = TJSCALED(width, factors[i]);
        const int h = TJSCALED(height, factors[i]);
        const long long area = static_cast<long long>(w) * h;
        if (std::max(w, h) >= box && area < bestArea) {
            best = factors[i];
            bestArea = area;
        }
    }
    return best;
}

bool ReadWholeFile(FILE* file, std::string* bytes) {
    if (fseek(file, 0, SEEK_END) != 0) return false;
    const long size = ftell(file);
    if (size <= 0 || fseek(file, 0, SEEK_SET) != 0) return false;
    bytes->resize(static_cast<size_t>(size));
    return fread(&(*bytes)[0], 1, bytes->size(), file) == bytes->size();
}

bool SameProportions(int w1, int h1, long long w2, long long h2) {
    const double a = static_cast<double>(w1) / h1;
    const double b = static_cast<double>(w2) / h2;
    return std::abs(a - b) <= kProportionSlack * b;
}

// The EXIF thumbnail when it is large enough and shaped like the picture.
wxImage ExifThumbnail(ExifData* exif, const JpegThumbnailDecoder::Header& header, int box) {
    if (exif == nullptr || exif->data == nullptr || exif->size == 0) return wxImage();
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourspace = 0;
    if (tjDecompressHeader3(Decompressor(), exif->data, exif->size, &width, &height, &subsampling,
                            &colourspace) != 0 ||
        std::max(width, height) < box ||
        !SameProportions(width, height, header.width, header.height)) {
        DropDecompressor();
        return wxImage();
    }
    return JpegThumbnailDecoder::DecodeScaled(exif->data, exif->size, box);
}

}  // namespace

bool JpegThumbnailDecoder::ReadHeader(FILE* file, Header* header) {
    if (ReadByte(file) != 0xFF || ReadByte(file) != 0xD8) return false;
    for (;;) {
        int byte = ReadByte(file);
        if (byte != 0xFF) return false;
        int marker = ReadByte(file);
        while (marker == 0xFF) marker = ReadByte(file);                      // fill bytes
        if (marker < 0 || marker == 0xD9 || marker == 0xDA) return false;    // no frame
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        const int length = ReadBig16(file);
        if (length < 2) return false;
        const int payload = length - 2;
        if (IsFrameMarker(marker)) {
            if (payload < 5) return false;
            ReadByte(file);  // sample precision
            const int height = ReadBig16(file);
            const int width = ReadBig16(file);
            if (width <= 0 || height <= 0) return false;
            header->width = width;
            header->height = height;
            return true;
        }
        if (marker == 0xE1 && header->exif.empty() && payload >= 6) {
            std::string data(static_cast<size_t>(payload), '\0');
            if (fread(&data[0], 1, data.size(), file) != data.size()) return false;
            if (std::memcmp(data.data(), "Exif\0\0", 6) == 0) header->exif.swap(data);
            continue;
        }
        if (fseek(file, payload, SEEK_CUR) != 0) return false;
    }
}

wxImage JpegThumbnailDecoder::DecodeScaled(const unsigned char* jpeg, size_t size, int box) {
    tjhandle handle = Decompressor();
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourspace = 0;
    if (handle == nullptr || size == 0 ||
        tjDecompressHeader3(handle, jpeg, static_cast<unsigned long>(size), &width, &height,
                            &subsampling, &colourspace) != 0 ||
        width <= 0 || height <= 0) {
        DropDecompressor();
        return wxImage();
    }
    const tjscalingfactor scale = ChooseScale(width, height, box);
    const int w = TJSCALED(width, scale);
    const int h = TJSCALED(height, scale);
    // wxImage takes over memory from malloc.
    unsigned char* rgb = static_cast<unsigned char*>(malloc(static_cast<size_t>(w) * h * 3));
    if (rgb == nullptr) return wxImage();
    if (tjDecompress2(handle, jpeg, static_cast<unsigned long>(size), rgb, w, 0, h, TJPF_RGB,
                      TJFLAG_FASTDCT) != 0 &&
        tjGetErrorCode(handle) != TJERR_WARNING) {
        DropDecompressor();
        free(rgb);
        return wxImage();
    }
    // A warning (a picture cut short, say) leaves what could be decoded: shown as it is.
    return wxImage(w, h, rgb);
}

wxImage JpegThumbnailDecoder::Thumbnail(const std::string& path, int box, long long maxPixels) {
    std::unique_ptr<FILE, FileClose> file(FileUtil::WXfopen(path.c_str(), "rb"));
    Header header;
    if (!file || !ReadHeader(file.get(), &header) || header.width * header.height > maxPixels) {
        return wxImage();
    }
    std::unique_ptr<ExifData, ExifDataUnref> exif;
    if (!header.exif.empty()) {
        exif.reset(exif_data_new());
        // Read as it stands: nothing added or "fixed" on the way in.
        if (exif) exif_data_unset_option(exif.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
        if (exif)
            exif_data_load_data(exif.get(),
                                reinterpret_cast<const unsigned char*>(header.exif.data()),
                                static_cast<unsigned int>(header.exif.size()));
    }
    const int orientation = ExifOrientation::Read(exif.get());
    wxImage picture = ExifThumbnail(exif.get(), header, box);
    if (!picture.IsOk()) {
        std::string bytes;
        if (!ReadWholeFile(file.get(), &bytes)) return wxImage();
        picture =
            DecodeScaled(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), box);
    }
    if (!picture.IsOk()) return picture;
    return ExifOrientation::Apply(picture, orientation);
}
