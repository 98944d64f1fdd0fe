#include "export/deleted_words.h"

#include <wx/intl.h>

#include "bridge/deleted_list.h"
#include "common/string_util.h"

DeletedWords DeletedWords::Translated() {
    DeletedWords words;
    words.column = StringUtil::ToUtf8(_("Deleted"));
    words.recentlyDeleted = StringUtil::ToUtf8(DeletedList::FromText("recently-deleted"));
    words.freeSpace = StringUtil::ToUtf8(DeletedList::FromText("free-space"));
    words.wal = StringUtil::ToUtf8(DeletedList::FromText("wal"));
    words.mark = StringUtil::ToUtf8(_("Deleted (%s)"));
    return words;
}

std::string DeletedWords::From(const std::string& from) const {
    if (from == "recently-deleted") return recentlyDeleted;
    if (from == "free-space") return freeSpace;
    if (from == "wal") return wal;
    return from;
}

std::string DeletedWords::Mark(const std::string& from) const {
    std::string text = mark;
    const size_t at = text.find("%s");
    if (at == std::string::npos) return text;
    return text.replace(at, 2, From(from));
}
