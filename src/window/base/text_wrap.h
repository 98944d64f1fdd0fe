/*
 * Fitting a text into its room. Shorten cuts a text that is too wide at its end with an
 * ellipsis. Wrap breaks a short text of a dialog into lines, in every language the
 * program speaks:
 * wxWidgets breaks only at spaces, so a Japanese or Chinese sentence (which has none)
 * stays one long line and widens its dialog, while a name with spaces in it (a device
 * name) may be split. Here a line may also break between two CJK characters (never
 * before closing punctuation such as "。" or "」"), and one given part of the text is
 * never split.
 */
#ifndef KELVANE_TEXT_WRAP_H
#define KELVANE_TEXT_WRAP_H

#include <wx/string.h>

class WXDLLIMPEXP_FWD_CORE wxDC;
class WXDLLIMPEXP_FWD_CORE wxWindow;

class TextWrap {
  public:
    TextWrap() = delete;

    // text with "\n" where its lines end, each at most width pixels wide in window's font
    // (a single part wider than that gets a line of its own); whole, when it occurs in
    // text, is kept on one line.
    static wxString Wrap(const wxString& text, const wxString& whole, int width,
                         const wxWindow& window);
    // text as it fits into room pixels in dc's font: whole, or its start followed by "…".
    static wxString Shorten(const wxString& text, wxDC& dc, int room);
};

#endif
