/*
 * One laid-out speech bubble of the conversation view: where its three pictures go, the
 * date in the top piece and the message text already broken into lines. Made once per
 * conversation change so that painting only draws; a conversation holds a few hundred
 * bubbles at most in practice.
 */
#ifndef KELVANE_MESSAGE_SHOW_H
#define KELVANE_MESSAGE_SHOW_H

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>

#include "vq_base.h"

class WXDLLIMPEXP_FWD_CORE wxBitmap;

class MessageShow : public VqBase {
  public:
    ~MessageShow() override;

    int32_t type = 0;   // not 0: sent by the device, 0: received
    int32_t textX = 0;  // date and text offset inside the bubble
    wxString date;
    int32_t topX = 0;
    int32_t topY = 0;
    int32_t centerX = 0;
    int32_t centerY = 0;
    int32_t centerHeight = 0;
    int32_t textTop = 10;  // from the middle part's top to the first line
    int32_t lineHeight = 0;
    int32_t lineSpacing = 6;  // extra space after each line
    wxArrayString lines;
    int32_t bottomX = 0;
    int32_t bottomY = 0;
    int32_t width = 0;  // the bubble's width: its pictures' width or wider for long lines
    // The pictures of the bubble's side; owned by the view.
    wxBitmap* topImage = nullptr;
    wxBitmap* centerImage = nullptr;
    wxBitmap* bottomImage = nullptr;
};

#endif
