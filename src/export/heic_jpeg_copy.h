/*
 * The JPEG copy of a recovered HEIC picture, for computers and programs that cannot open
 * HEIC: the primary image decoded upright at full size (12 to 48 megapixels on current
 * phones), encoded by libjpeg-turbo, with the picture's EXIF block carried over (its
 * orientation set to upright, since the pixels are turned already, and its thumbnail
 * dropped), written like every copy of the export (HashedCopy).
 */
#ifndef KELVANE_HEIC_JPEG_COPY_H
#define KELVANE_HEIC_JPEG_COPY_H

#include <cstdint>
#include <string>

#include "export/hashed_copy.h"

class HeicJpegCopy {
  public:
    static constexpr int kQuality = 92;

    // True when the file at path (UTF-8) is a HEIF picture.
    static bool IsHeif(const std::string& path);
    // The target name for the copy of a picture named fileName: its extension replaced
    // by ".jpg" ("IMG_0001.HEIC" gives "IMG_0001.jpg").
    static std::string CopyName(const std::string& fileName);
    // Writes the JPEG copy of the HEIF picture at source into the open folder under name
    // or its first free numbered variant, with the modification time modified (seconds
    // since 1970; 0: the time of writing); copy then names what was written. An existing
    // file is never replaced. kSourceMissing when the picture cannot be decoded; nothing
    // is left behind when the copy fails.
    static HashedCopy::Result Write(const std::string& source, int folder, const std::string& name,
                                    int64_t modified, HashedCopy* copy);
    // The JPEG bytes of that copy; "" when the picture cannot be decoded.
    static std::string Encode(const std::string& source);
};

#endif
