/*
 * Small pictures of JPEG files, made without decoding the whole picture: camera JPEGs
 * carry a thumbnail of about 160 x 120 in their EXIF block, which is taken when it is
 * large enough and has the picture's proportions; otherwise the picture is decoded by
 * libjpeg-turbo at a reduced DCT size (1/2 to 1/8), a fraction of the work of a full
 * decode. The frame header is read first, so a picture announcing more pixels than the
 * caller allows is refused before any pixel is decoded. Thread-safe: each thread keeps
 * its own decompressor.
 */
#ifndef KELVANE_JPEG_THUMBNAIL_DECODER_H
#define KELVANE_JPEG_THUMBNAIL_DECODER_H

#include <wx/image.h>

#include <cstdio>
#include <string>

class JpegThumbnailDecoder {
  public:
    struct Header {
        long long width = 0;
        long long height = 0;
        std::string exif;  // the first EXIF APP1 payload ("Exif\0\0..."), "" when none
    };

    // Reads the markers of an open JPEG file from its start up to the frame header.
    // False when the file is no JPEG or ends, or is damaged, before the frame header.
    static bool ReadHeader(FILE* file, Header* header);

    // The upright picture of the JPEG file at path with at least box pixels on its longer
    // side (the whole picture when it is smaller), or an invalid image when the file
    // cannot be read, is damaged beyond decoding, or announces more than maxPixels pixels.
    static wxImage Thumbnail(const std::string& path, int box, long long maxPixels);

    // The JPEG in memory decoded at the largest DCT reduction that keeps at least box
    // pixels on the longer side; invalid when it does not decode. Not turned upright.
    static wxImage DecodeScaled(const unsigned char* jpeg, size_t size, int box);
};

#endif
