/*
 * One picture: a message attachment, a camera-roll shot or another photo. path is the
 * picture's file inside the backup, size the display form of its byte count ("2 KB"). The
 * thumbnail (at most 100 x 100) is made later by the picture grid's thumbnail load.
 */
#ifndef KELVANE_PHOTO_H
#define KELVANE_PHOTO_H

#include <wx/bitmap.h>
#include <wx/string.h>

#include <memory>

#include "base/vq_base.h"

class Photo : public VqBase {
  public:
    ~Photo() override;

    wxString fileName;
    wxString path;
    wxString queryPath;                   // the file's path on the device, as listed
    wxString size;                        // display form of the byte count
    std::unique_ptr<wxBitmap> thumbnail;  // null until the thumbnail load sets it
    bool deleted = false;                 // one of the kind's deleted items
};

#endif
