/*
 * The EXIF orientation of camera pictures: most are stored as the sensor saw them, often
 * sideways or upside down, with a tag (1 to 8) saying how to turn them for viewing. This
 * reads the tag from an EXIF block and turns a decoded picture upright. Applied once, to
 * the pixels of a JPEG or its EXIF thumbnail; HEIF files carry their turn in the
 * container, which their decoder applies itself.
 */
#ifndef KELVANE_EXIF_ORIENTATION_H
#define KELVANE_EXIF_ORIENTATION_H

#include <wx/image.h>

#include <cstddef>

typedef struct _ExifData ExifData;

class ExifOrientation {
  public:
    // The orientation tag of the EXIF block (the APP1 payload, beginning "Exif\0\0");
    // 1 (upright) when the block has none or a value outside 1 to 8.
    static int Read(const unsigned char* exif, size_t size);
    // The same for a block libexif has already read.
    static int Read(ExifData* data);
    // The picture stored with orientation, turned upright. Values outside 2 to 8 leave it
    // as it is.
    static wxImage Apply(const wxImage& stored, int orientation);
};

#endif
