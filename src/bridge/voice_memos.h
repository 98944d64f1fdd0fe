/*
 * One voice recording: its texts, the path of its audio file inside the backup, and its size
 * in display form ("2 KB"), not as a number.
 */
#ifndef KELVANE_VOICE_MEMOS_H
#define KELVANE_VOICE_MEMOS_H

#include <wx/string.h>

#include "base/vq_base.h"

class VoiceMemos : public VqBase {
  public:
    ~VoiceMemos() override;

    wxString name;
    wxString duration;
    wxString date;
    wxString title;
    wxString path;
    wxString size;  // display form of the byte count
};

#endif
