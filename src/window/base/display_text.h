/*
 * The text a grid cell or a speech bubble shows of a record's text. Device texts can be
 * of any size (a note or message of a hundred megabytes); laying out or measuring such a
 * text takes many times its size in memory, so whatever the screen shows is cut at
 * kLimit characters and marked as cut. Reports always carry the whole text.
 */
#ifndef KELVANE_DISPLAY_TEXT_H
#define KELVANE_DISPLAY_TEXT_H

#include <wx/string.h>

#include <cstddef>

class DisplayText {
  public:
    // The most characters of a record text that are shown.
    static constexpr size_t kLimit = 1024 * 1024;

    // text itself when it has at most kLimit characters, else its first kLimit
    // characters followed by the translated cut mark.
    static wxString Cut(const wxString& text);

    // Whether the text is longer than what is shown.
    static bool IsCut(const wxString& text) { return text.length() > kLimit; }
};

#endif
