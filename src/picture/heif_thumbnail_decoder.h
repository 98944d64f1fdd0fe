/*
 * Pictures of HEIF files (the HEIC pictures iPhones take since iOS 11), through libheif.
 * A phone's HEIC carries a thumbnail image of about 320 x 240 besides the primary image
 * (a grid of tiles, 12 megapixels and more): the thumbnail is decoded when it is large
 * enough, else the primary image. libheif turns the result upright from the container's
 * own rotation and mirroring; the EXIF orientation that the file also carries describes
 * the same turn and must not be applied again. The primary image's size is known before
 * anything is decoded, so a picture announcing more pixels than allowed is refused.
 * Thread-safe: every call has its own decoding context.
 */
#ifndef KELVANE_HEIF_THUMBNAIL_DECODER_H
#define KELVANE_HEIF_THUMBNAIL_DECODER_H

#include <wx/image.h>

#include <string>

class HeifThumbnailDecoder {
  public:
    // The upright picture with at least box pixels on its longer side (the file's
    // thumbnail image when it has one that large, else the primary image), or an invalid
    // image when the file cannot be read or decoded or announces more than maxPixels.
    static wxImage Thumbnail(const std::string& path, int box, long long maxPixels);
    // The primary image, upright and at full size; invalid as above.
    static wxImage Primary(const std::string& path, long long maxPixels);
    // The primary image's EXIF data from its TIFF header on (what follows "Exif\0\0" in
    // a JPEG); "" when there is none.
    static std::string Exif(const std::string& path);
};

#endif
