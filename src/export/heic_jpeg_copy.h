/*
 * The JPEG copy of a recovered HEIC picture, for computers and programs that cannot open
 * HEIC: the primary image decoded upright at full size (12 to 48 megapixels on current
 * phones), encoded by libjpeg-turbo, with the picture's EXIF block carried over (its
 * orientation set to upright, since the pixels are turned already, and its thumbnail
 * dropped) and the file's modification time set to the time the picture was taken.
 */
#ifndef KELVANE_HEIC_JPEG_COPY_H
#define KELVANE_HEIC_JPEG_COPY_H

#include <string>

class HeicJpegCopy {
  public:
    static constexpr int kQuality = 92;

    // True when the file at path (UTF-8) is a HEIF picture.
    static bool IsHeif(const std::string& path);
    // The target name for the copy of a picture named fileName: its extension replaced
    // by ".jpg" ("IMG_0001.HEIC" gives "IMG_0001.jpg").
    static std::string CopyName(const std::string& fileName);
    // Writes the JPEG copy of the HEIF picture at source to a free variant of target
    // (UTF-8; an existing file is never replaced). False, with nothing left behind, when
    // the picture cannot be decoded or the copy cannot be written.
    static bool Write(const std::string& source, const std::string& target);
    // The JPEG bytes of that copy; "" when the picture cannot be decoded. taken receives
    // the time the picture was taken as its EXIF gives it ("" when it does not).
    static std::string Encode(const std::string& source, std::string* taken);
};

#endif
