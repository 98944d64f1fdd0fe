/*
 * Pictures of the skin: loading an entry of the theme archive Themes/default.zip,
 * cutting the piece of a background that a child window paints, and turning a mask
 * colour into alpha. A picture the program needs and cannot get is a broken
 * installation: the program stops with a message (Fail). Entries are PNG pictures of a
 * few kilobytes up to one window-sized background.
 */
#ifndef KELVANE_IMAGE_UTIL_H
#define KELVANE_IMAGE_UTIL_H

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/string.h>

class ImageUtil {
  public:
    // The archive entry (e.g. "image/base/bg.png") decoded as type. Stops the program
    // with "picture can not load: <entry>" when the archive or entry is missing or does
    // not decode. Safe on any thread: it opens the archive itself and shares nothing.
    static wxBitmap GetBitmapResource(const wxString& entry, long type);
    // The same as a new bitmap that the caller owns.
    static wxBitmap* GetBitmapResourceP(const wxString& entry, long type);
    // The same, reading the given archive instead of the installed one; an invalid image
    // when it cannot be read (no message). The tests and the picture checks use it.
    static wxImage LoadArchiveImage(const wxString& archivePath, const wxString& entry, long type);

    // A copy of the rectangle of source. Stops the program with the skin message when the
    // rectangle does not fit inside source.
    static wxBitmap GetBackgroundImageFromPosition(wxBitmap& source, int x, int y, int width,
                                                   int height);
    // The same as a new bitmap that the caller owns.
    static wxBitmap* GetBackgroundImageFromPositionP(wxBitmap& source, int x, int y, int width,
                                                     int height);
    // True when (x, y, width, height) lies inside a picture of that size.
    // source grown to size by repeating its column x and its row y (a size smaller than
    // source's keeps source's in that direction): what lies right of x and below y moves
    // with the far edges, the rest stays in place.
    static wxBitmap StretchAt(const wxBitmap& source, const wxSize& size, int x, int y);
    static bool FitsInside(const wxSize& picture, int x, int y, int width, int height);

    // Precondition: the image has a mask colour and no alpha. Pixels of the mask colour
    // become fully transparent, all others opaque; the mask is switched off.
    static void ConvertMaskToAlpha(wxImage& image);

    // Ends the program after a fatal skin fault: shows text in a message box when called
    // on the GUI thread of a windowed application, writes it to standard error and the
    // system log, and exits with a failure status. Does not return.
    [[noreturn]] static void Fail(const wxString& text);
};

#endif
