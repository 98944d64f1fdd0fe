#include "bridge/note.h"

#include <wx/intl.h>

Note::~Note() = default;

wxString Note::Contents() const {
    return locked ? _("This note is locked.") : body;
}
