/*
 * One laid-out speech bubble of the conversation view: where its three pictures go, the
 * date in the top piece, the text it shows and how many lines that text takes. Made once
 * per conversation change; the text's lines themselves are kept only while the bubble is
 * on screen, so a conversation of any length costs little more than its texts.
 */
#ifndef KELVANE_MESSAGE_SHOW_H
#define KELVANE_MESSAGE_SHOW_H

#include <wx/arrstr.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

#include "base/vq_base.h"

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
    wxString text;            // the message text as shown (cut when very long)
    int32_t lineCount = 0;    // lines of text at the bubble's width
    wxArrayString lines;      // those lines while the bubble is on screen, else empty
    int32_t bottomX = 0;
    int32_t bottomY = 0;
    int32_t width = 0;  // the bubble's width: its pictures' width or wider for long lines
    // What the device showed around the text.
    wxString sender;      // a group's received message: the sender, above the bubble
    int32_t senderY = 0;  // that name's top
    wxString quote;       // a reply: the first line of what it answers, above the text
    bool unsent = false;  // text is then the unsent notice
    bool edited = false;  // "Edited" under the bubble, the earlier texts in its tooltip
    wxString editTip;
    wxString badges;  // the tapbacks' emoji, drawn on the bubble's corner
    // A deleted message: "Deleted" and where it was found, under the bubble behind the
    // theme's waste-bin mark, in the theme's colour for deleted items; empty for a live one.
    wxString deleted;
    int32_t deletedY = 0;  // that line's top
    // A file of the message inside the bubble: pictures and films as their thumbnail in a
    // square, other files as a line with their name. rect is in view coordinates.
    struct File {
        wxRect rect;
        size_t picture = 0;  // the thumbnail's index in the view's pictures, when shown so
        bool thumbnail = false;
        wxString name;
        wxString path;
    };
    std::vector<File> files;
    int32_t textOffset = 0;  // the quote's height: where the text lines begin
    // The pictures of the bubble's side; owned by the view.
    wxBitmap* topImage = nullptr;
    wxBitmap* centerImage = nullptr;
    wxBitmap* bottomImage = nullptr;
};

#endif
