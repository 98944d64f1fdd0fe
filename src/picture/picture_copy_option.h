/*
 * The user's choice "Also save HEIC pictures as JPEG" on the picture grids, kept across
 * runs as "1" or "0" in heic_jpeg.txt inside the per-user folder. Off until the user
 * turns it on; an unreadable file counts as off.
 */
#ifndef KELVANE_PICTURE_COPY_OPTION_H
#define KELVANE_PICTURE_COPY_OPTION_H

#include <wx/string.h>

class PictureCopyOption {
  public:
    static bool GetHeicAsJpeg();
    // Stores the choice; a failed write is silent (the choice then lasts for this run).
    static void SetHeicAsJpeg(bool on);
    // kAppSupportDir + "/heic_jpeg.txt"; empty while kAppSupportDir is.
    static wxString FilePath();
};

#endif
