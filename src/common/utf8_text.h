/*
 * The one repair every text written out by the program goes through: backup texts are
 * whatever a damaged or hostile database holds, and the files made from them must decode
 * as UTF-8. Well-formed sequences pass unchanged; each maximal ill-formed subpart (a
 * stray byte, a cut sequence, an overlong form, an encoded surrogate, a value above
 * U+10FFFF) becomes one U+FFFD, as the Unicode standard recommends. Pure functions.
 */
#ifndef KELVANE_UTF8_TEXT_H
#define KELVANE_UTF8_TEXT_H

#include <plist/plist.h>

#include <string>
#include <string_view>

class Utf8Text {
  public:
    // True when text is well-formed UTF-8 throughout.
    static bool IsValid(std::string_view text);
    // text with every ill-formed subpart replaced; text itself when it is well-formed.
    static std::string Sanitized(std::string_view text);
    // Repairs every string node of a plist tree in place (keys are the library's ASCII).
    static void SanitizeTree(plist_t node);

  private:
    // Length of the well-formed sequence at text[at], or 0 when none starts there; *skip
    // is then the length of the ill-formed subpart to replace.
    static size_t SequenceAt(std::string_view text, size_t at, size_t* skip);
};

#endif
