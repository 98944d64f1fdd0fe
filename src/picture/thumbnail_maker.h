/*
 * The thumbnail of one picture file of a backup, at most 100 x 100 and upright, by the
 * fastest way its format allows: JPEG through its EXIF thumbnail or a reduced DCT decode,
 * HEIF through its thumbnail image, other formats wxWidgets reads by a full decode. A
 * picture whose header announces more than kMaxPixels pixels is not decoded at all (a
 * damaged or hostile file must not take the program's memory), and a film gets the
 * film-strip picture instead of a still. Thread-safe: called on several workers at once.
 */
#ifndef KELVANE_THUMBNAIL_MAKER_H
#define KELVANE_THUMBNAIL_MAKER_H

#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include <string>

class ThumbnailMaker {
  public:
    // Longer side of a thumbnail.
    static constexpr int kBox = 100;
    // A picture larger than this (100 megapixels, beyond any phone camera) is refused.
    static constexpr long long kMaxPixels = 100LL * 1000 * 1000;

    enum Outcome { kPicture, kVideo, kCannotShow };

    // The thumbnail of the file at path (UTF-8); fileName is the picture's own name,
    // which tells films apart when the file's bytes do not. thumbnail is set for
    // kPicture only.
    static Outcome Make(const std::string& path, const wxString& fileName, wxImage* thumbnail);
    // The same file's picture, upright, with at least box pixels on its longer side (the
    // whole picture when it is smaller), for a picture shown large; picture is set for
    // kPicture only.
    static Outcome Picture(const std::string& path, const wxString& fileName, int box,
                           wxImage* picture);

    // How Make reaches a file's bytes. By default it reads path where it lies; the program
    // sets the library's OpenPlainFile, which gives a protected backup's picture decrypted
    // for as long as its thumbnail is made: a descriptor that Make closes, -2 to read path
    // itself, -1 when it cannot be read.
    using Opener = int (*)(const char* path);
    static void SetOpener(Opener opener);
    // The size of the thumbnail of a width x height picture: inside kBox x kBox, the
    // picture's proportions kept, at least one pixel a side.
    static wxSize FitSize(int width, int height);
    // image scaled to FitSize.
    static wxImage Fit(const wxImage& image);

  private:
    static Outcome MakeFrom(const std::string& path, const wxString& fileName, int box,
                            wxImage* picture);
};

#endif
