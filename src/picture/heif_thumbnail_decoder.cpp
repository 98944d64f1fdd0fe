#include "picture/heif_thumbnail_decoder.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "picture/picture_format.h"

namespace {

struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
typedef std::unique_ptr<heif_context, ContextFree> ContextPtr;
typedef std::unique_ptr<heif_image_handle, HandleRelease> HandlePtr;

// The thumbnail work is spread over the picture workers already; libheif's own threads
// would only compete with them.
const int kDecodingThreads = 1;

// A decoding context over the file's bytes, which must outlive it.
ContextPtr Open(const std::string& path, std::string* bytes) {
    ContextPtr context;
    if (!PictureFormat::ReadWhole(path, bytes)) return context;
    context.reset(heif_context_alloc());
    if (!context) return context;
    heif_context_set_max_decoding_threads(context.get(), kDecodingThreads);
    if (heif_context_read_from_memory_without_copy(context.get(), bytes->data(), bytes->size(),
                                                   nullptr)
            .code != heif_error_Ok) {
        context.reset();
    }
    return context;
}

HandlePtr PrimaryHandle(heif_context* context) {
    heif_image_handle* handle = nullptr;
    if (heif_context_get_primary_image_handle(context, &handle).code != heif_error_Ok) {
        return HandlePtr();
    }
    return HandlePtr(handle);
}

bool WithinLimit(const heif_image_handle* handle, long long maxPixels) {
    const long long width = heif_image_handle_get_width(handle);
    const long long height = heif_image_handle_get_height(handle);
    return width > 0 && height > 0 && width * height <= maxPixels;
}

// The smallest thumbnail image with box pixels on its longer side; null when none is.
HandlePtr ThumbnailHandle(heif_image_handle* primary, int box) {
    const int count = heif_image_handle_get_number_of_thumbnails(primary);
    if (count <= 0) return HandlePtr();
    std::vector<heif_item_id> ids(static_cast<size_t>(count));
    heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
    HandlePtr best;
    long long bestArea = 0;
    for (heif_item_id id : ids) {
        heif_image_handle* handle = nullptr;
        if (heif_image_handle_get_thumbnail(primary, id, &handle).code != heif_error_Ok) continue;
        HandlePtr thumbnail(handle);
        const int w = heif_image_handle_get_width(handle);
        const int h = heif_image_handle_get_height(handle);
        const long long area = static_cast<long long>(w) * h;
        if (std::max(w, h) >= box && (!best || area < bestArea)) {
            best = std::move(thumbnail);
            bestArea = area;
        }
    }
    return best;
}

// Decoded as interleaved RGB with libheif's rotation and mirroring applied.
wxImage Decode(heif_image_handle* handle) {
    heif_image* decoded = nullptr;
    if (heif_decode_image(handle, &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                          nullptr)
            .code != heif_error_Ok) {
        return wxImage();
    }
    std::unique_ptr<heif_image, ImageRelease> image(decoded);
    const int width = heif_image_get_width(decoded, heif_channel_interleaved);
    const int height = heif_image_get_height(decoded, heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane =
        heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    if (plane == nullptr || width <= 0 || height <= 0 || stride < width * 3) return wxImage();
    unsigned char* rgb =
        static_cast<unsigned char*>(malloc(static_cast<size_t>(width) * height * 3));
    if (rgb == nullptr) return wxImage();
    for (int y = 0; y < height; ++y) {
        std::memcpy(rgb + static_cast<size_t>(y) * width * 3,
                    plane + static_cast<size_t>(y) * stride, static_cast<size_t>(width) * 3);
    }
    return wxImage(width, height, rgb);
}

}  // namespace

wxImage HeifThumbnailDecoder::Thumbnail(const std::string& path, int box, long long maxPixels) {
    std::string bytes;
    ContextPtr context = Open(path, &bytes);
    HandlePtr primary = context ? PrimaryHandle(context.get()) : HandlePtr();
    if (!primary || !WithinLimit(primary.get(), maxPixels)) return wxImage();
    HandlePtr thumbnail = ThumbnailHandle(primary.get(), box);
    if (thumbnail) {
        wxImage image = Decode(thumbnail.get());
        if (image.IsOk()) return image;
    }
    return Decode(primary.get());
}

wxImage HeifThumbnailDecoder::Primary(const std::string& path, long long maxPixels) {
    std::string bytes;
    ContextPtr context = Open(path, &bytes);
    HandlePtr primary = context ? PrimaryHandle(context.get()) : HandlePtr();
    if (!primary || !WithinLimit(primary.get(), maxPixels)) return wxImage();
    return Decode(primary.get());
}

std::string HeifThumbnailDecoder::Exif(const std::string& path) {
    std::string bytes;
    ContextPtr context = Open(path, &bytes);
    HandlePtr primary = context ? PrimaryHandle(context.get()) : HandlePtr();
    if (!primary) return std::string();
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(primary.get(), "Exif", &id, 1) < 1) {
        return std::string();
    }
    const size_t size = heif_image_handle_get_metadata_size(primary.get(), id);
    if (size <= 4) return std::string();
    std::string block(size, '\0');
    if (heif_image_handle_get_metadata(primary.get(), id, &block[0]).code != heif_error_Ok) {
        return std::string();
    }
    // The block begins with the offset from its fifth byte to the TIFF header.
    const uint32_t offset = (static_cast<uint32_t>(static_cast<unsigned char>(block[0])) << 24) |
                            (static_cast<uint32_t>(static_cast<unsigned char>(block[1])) << 16) |
                            (static_cast<uint32_t>(static_cast<unsigned char>(block[2])) << 8) |
                            static_cast<uint32_t>(static_cast<unsigned char>(block[3]));
    if (offset > size - 4) return std::string();
    return block.substr(4 + offset);
}
