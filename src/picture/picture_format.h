/*
 * What kind of picture file a camera-roll entry is, told from its first bytes (the files
 * inside a backup carry hashed names without extension), with the picture's file name as
 * the fallback for containers that say nothing about themselves. For the simple formats
 * (PNG, GIF, BMP, TIFF) the header also gives the picture's size, so that a picture
 * announcing an absurd size is refused before anything is decoded. A header of 64 KB is
 * plenty for all of them.
 */
#ifndef KELVANE_PICTURE_FORMAT_H
#define KELVANE_PICTURE_FORMAT_H

#include <wx/string.h>

#include <cstddef>
#include <string>

class PictureFormat {
  public:
    enum Kind { kUnknown, kJpeg, kHeif, kPng, kGif, kBmp, kTiff, kVideo };

    // Bytes read from the start of a file before it is sniffed.
    static constexpr size_t kHeaderBytes = 64 * 1024;

    // The kind of the file whose first bytes are head; fileName (the picture's own name)
    // decides only when the bytes do not.
    static Kind Detect(const std::string& head, const wxString& fileName);
    // The size the header of a PNG, GIF, BMP or TIFF file announces; false when head is
    // another kind or too short to tell.
    static bool HeaderSize(const std::string& head, Kind kind, long long* width, long long* height);
    // At most kHeaderBytes from the start of the file; "" when it cannot be read.
    static std::string ReadHead(const std::string& path);
    // The whole file into bytes; false when it cannot be read. Every picture file is opened
    // through the program's own file helper, never by a decoding library.
    static bool ReadWhole(const std::string& path, std::string* bytes);
};

#endif
