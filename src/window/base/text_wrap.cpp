#include "window/base/text_wrap.h"

#include <wx/dc.h>
#include <wx/window.h>

#include <vector>

namespace {

// Ideographs, kana, hangul and their punctuation and full-width forms.
bool IsCjk(wxUniChar c) {
    const unsigned value = c.GetValue();
    return (value >= 0x2E80 && value <= 0x9FFF) || (value >= 0xAC00 && value <= 0xD7AF) ||
           (value >= 0xF900 && value <= 0xFAFF) || (value >= 0xFF00 && value <= 0xFFEF);
}

// Characters that may not begin a line: they stay with the one before them.
bool ClosesLine(wxUniChar c) {
    static const wxString closing = wxString::FromUTF8(
        "\u3001\u3002\uFF0C\uFF0E\uFF1A\uFF1B\uFF01\uFF1F\u300D\u300F\u3011\uFF09\u30FC"
        "\u3063\u30C3\u3083\u30E3\u3085\u30E5\u3087\u30E7,.:;!?)\"'");
    return closing.Find(c) != wxNOT_FOUND;
}

// The pieces a line may end after: words with their trailing spaces, single CJK
// characters with the closing punctuation after them, and whole as one piece.
std::vector<wxString> Pieces(const wxString& text, const wxString& whole) {
    std::vector<wxString> pieces;
    const size_t kept = whole.empty() ? wxString::npos : text.find(whole);
    wxString current;
    const auto flush = [&] {
        if (!current.empty()) pieces.push_back(current);
        current.clear();
    };
    for (size_t i = 0; i < text.length(); ++i) {
        if (i == kept) {
            // Attached to what stands right before it (an opening quotation mark).
            if (!current.empty() && current.Last() == ' ') flush();
            current += whole;
            i += whole.length() - 1;
            continue;
        }
        const wxUniChar c = text[i];
        if (ClosesLine(c) || (c == ' ' && !current.empty())) {
            current += c;
            continue;
        }
        if (!current.empty() && (current.Last() == ' ' || IsCjk(c) || IsCjk(current.Last()))) {
            flush();
        }
        current += c;
    }
    flush();
    return pieces;
}

}  // namespace

wxString TextWrap::Wrap(const wxString& text, const wxString& whole, int width,
                        const wxWindow& window) {
    wxString wrapped;
    wxString line;
    for (const wxString& piece : Pieces(text, whole)) {
        const wxString longer = line + piece;
        if (!line.empty() && window.GetTextExtent(wxString(longer).Trim()).x > width) {
            wrapped += wxString(line).Trim() + "\n";
            line = piece;
        } else {
            line = longer;
        }
    }
    return wrapped + line.Trim();
}

wxString TextWrap::Shorten(const wxString& text, wxDC& dc, int room) {
    if (dc.GetTextExtent(text).GetWidth() <= room) return text;
    const wxString ellipsis = wxString::FromUTF8("\u2026");
    // The longest start that fits with the ellipsis after it.
    size_t fits = 0;
    size_t tooLong = text.length();
    while (tooLong - fits > 1) {
        const size_t middle = (fits + tooLong) / 2;
        if (dc.GetTextExtent(text.Left(middle) + ellipsis).GetWidth() <= room) {
            fits = middle;
        } else {
            tooLong = middle;
        }
    }
    return fits == 0 && dc.GetTextExtent(ellipsis).GetWidth() > room ? wxString()
                                                                     : text.Left(fits) + ellipsis;
}
