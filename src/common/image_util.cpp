/*
 * Skin pictures. The archive is opened anew for each request and read with a zip stream
 * of its own, so the thumbnail worker and the GUI thread never share a file-system cache;
 * each entry is copied into memory before decoding, since image decoders want a seekable
 * stream. Nothing is cached: windows keep the bitmaps they need.
 */
#include "common/image_util.h"

#include <wx/app.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/mstream.h>
#include <wx/thread.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "common/platform.h"
#include "common/product_info.h"
#include "common/string_util.h"

namespace {

wxBitmap LoadInstalledBitmap(const wxString& entry, long type) {
    wxImage image = ImageUtil::LoadArchiveImage(GetThemeArchivePath(), entry, type);
    wxBitmap bitmap;
    if (image.IsOk()) {
        bitmap = wxBitmap(image);
    }
    if (!bitmap.IsOk()) {
        ImageUtil::Fail("picture can not load: " + entry);
    }
    return bitmap;
}

}  // namespace

wxImage ImageUtil::LoadArchiveImage(const wxString& archivePath, const wxString& entry, long type) {
    wxLogNull quiet;
    wxFFileInputStream file(archivePath);
    if (!file.IsOk()) {
        return wxImage();
    }
    wxZipInputStream zip(file);
    const wxString wanted = wxZipEntry(entry).GetInternalName();
    for (std::unique_ptr<wxZipEntry> item(zip.GetNextEntry()); item;
         item.reset(zip.GetNextEntry())) {
        if (item->IsDir() || item->GetInternalName() != wanted) {
            continue;
        }
        wxMemoryOutputStream bytes;
        zip.Read(bytes);
        if (zip.GetLastError() != wxSTREAM_EOF && zip.GetLastError() != wxSTREAM_NO_ERROR) {
            return wxImage();
        }
        wxMemoryInputStream input(bytes);
        wxImage image;
        if (!image.LoadFile(input, static_cast<wxBitmapType>(type))) {
            return wxImage();
        }
        return image;
    }
    return wxImage();
}

wxBitmap ImageUtil::GetBitmapResource(const wxString& entry, long type) {
    return LoadInstalledBitmap(entry, type);
}

wxBitmap* ImageUtil::GetBitmapResourceP(const wxString& entry, long type) {
    return new wxBitmap(LoadInstalledBitmap(entry, type));
}

bool ImageUtil::FitsInside(const wxSize& picture, int x, int y, int width, int height) {
    if (x < 0 || y < 0 || width <= 0 || height <= 0) {
        return false;
    }
    return static_cast<long long>(x) + width <= picture.GetWidth() &&
           static_cast<long long>(y) + height <= picture.GetHeight();
}

wxBitmap ImageUtil::GetBackgroundImageFromPosition(wxBitmap& source, int x, int y, int width,
                                                   int height) {
    const int w = source.IsOk() ? source.GetWidth() : 0;
    const int h = source.IsOk() ? source.GetHeight() : 0;
    if (!FitsInside(wxSize(w, h), x, y, width, height)) {
        Fail(
            wxString::Format(" face config is wrong. x=%d,y=%d,width=%d,height=%d; \nMax width "
                             "is %d,Max height is %d.\n(x+width) must <= Max width AND "
                             "(y+height) must <= Max height",
                             x, y, width, height, w, h));
    }
    return source.GetSubBitmap(wxRect(x, y, width, height));
}

wxBitmap* ImageUtil::GetBackgroundImageFromPositionP(wxBitmap& source, int x, int y, int width,
                                                     int height) {
    return new wxBitmap(GetBackgroundImageFromPosition(source, x, y, width, height));
}

void ImageUtil::ConvertMaskToAlpha(wxImage& image) {
    if (!image.IsOk() || !image.HasMask() || image.HasAlpha()) {
        return;
    }
    const unsigned char red = image.GetMaskRed();
    const unsigned char green = image.GetMaskGreen();
    const unsigned char blue = image.GetMaskBlue();
    image.SetAlpha();
    const unsigned char* rgb = image.GetData();
    unsigned char* alpha = image.GetAlpha();
    const size_t count = static_cast<size_t>(image.GetWidth()) * image.GetHeight();
    for (size_t i = 0; i < count; ++i, rgb += 3) {
        const bool masked = rgb[0] == red && rgb[1] == green && rgb[2] == blue;
        alpha[i] = masked ? wxIMAGE_ALPHA_TRANSPARENT : wxIMAGE_ALPHA_OPAQUE;
    }
    image.SetMask(false);
}

void ImageUtil::Fail(const wxString& text) {
    const std::string bytes = StringUtil::ToUtf8(text);
    std::fprintf(stderr, "%s\n", bytes.c_str());
    Platform::Log("%s", bytes.c_str());
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (app != nullptr && app->IsGUI() && wxThread::IsMain()) {
        wxMessageBox(text, wxMessageBoxCaptionStr, wxOK | wxCENTRE);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // Quick exit: the windows are half built, so destructors must not run.
    std::_Exit(EXIT_FAILURE);
}

wxBitmap ImageUtil::StretchAt(const wxBitmap& source, const wxSize& size, int x, int y) {
    const wxImage from = source.ConvertToImage();
    const int width = std::max(size.x, from.GetWidth());
    const int height = std::max(size.y, from.GetHeight());
    const int extraX = width - from.GetWidth();
    const int extraY = height - from.GetHeight();
    wxImage to(width, height, false);
    // A column of the target comes from the source column it repeats or shifts.
    const auto sourceCol = [&](int col) { return col <= x ? col : std::max(x, col - extraX); };
    const auto sourceRow = [&](int row) { return row <= y ? row : std::max(y, row - extraY); };
    const unsigned char* in = from.GetData();
    unsigned char* out = to.GetData();
    for (int row = 0; row < height; ++row) {
        const unsigned char* line = in + static_cast<size_t>(sourceRow(row)) * from.GetWidth() * 3;
        for (int col = 0; col < width; ++col) {
            const unsigned char* pixel = line + static_cast<size_t>(sourceCol(col)) * 3;
            std::copy(pixel, pixel + 3, out);
            out += 3;
        }
    }
    return wxBitmap(to);
}
