#include "bridge/deleted_list.h"

#include <wx/intl.h>

#include "common/string_util.h"

wxString DeletedList::FromText(const std::string& from) {
    // TRANSLATORS: where a deleted item was found: the phone's own Recently Deleted store
    if (from == "recently-deleted") return _("Recently Deleted");
    // TRANSLATORS: where a deleted item was found: the unused space of its database file
    if (from == "free-space") return _("Free space");
    // TRANSLATORS: where a deleted item was found: an older page of the database's log
    if (from == "wal") return _("Database log");
    return StringUtil::FromUtf8(from);
}
