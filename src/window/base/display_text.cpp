#include "window/base/display_text.h"

#include <wx/intl.h>

#include "common/string_util.h"

wxString DisplayText::Cut(const wxString& text) {
    if (!IsCut(text)) {
        return text;
    }
    // TRANSLATORS: ends a text cut for the screen; the report of Recover has it whole.
    return text.Left(kLimit) + StringUtil::FromUtf8(" \xE2\x80\xA6 ") +
           _("[cut here: recover this item to read the whole text]");
}
