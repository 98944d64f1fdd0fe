/*
 * When a picture was taken, as its own EXIF block says: DateTimeOriginal (else
 * DateTimeDigitized, the time it was made), a wall-clock time that is read in the offset
 * phones write beside it (OffsetTimeOriginal, "+01:00") or, without one, in the process's
 * zone. JPEG files carry the block near their start, HEIF files as an item of their own.
 */
#ifndef KELVANE_PICTURE_DATE_H
#define KELVANE_PICTURE_DATE_H

#include <cstdint>
#include <string>

class PictureDate {
  public:
    // Seconds since 1970 of the picture at path (UTF-8); 0 when it is no JPEG or HEIF
    // picture, or its EXIF gives no usable time.
    static int64_t Taken(const std::string& path);
    // The same from an EXIF block beginning "Exif\0\0" (or a JPEG's first bytes).
    static int64_t FromExif(const std::string& block);
};

#endif
