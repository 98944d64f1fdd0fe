/*
 * The deleted items of one kind as the content load hands them over: their records, of
 * the kind's own record class, and where each was found, in the library's words
 * ("recently-deleted", "free-space", "wal"). The records are shown after the kind's live
 * records when the user asks for deleted items; like those, they live until the program
 * ends.
 */
#ifndef KELVANE_DELETED_LIST_H
#define KELVANE_DELETED_LIST_H

#include <wx/string.h>

#include <string>
#include <vector>

#include "bridge/record_list.h"

class DeletedList {
  public:
    RecordList records;
    std::vector<std::string> from;  // one per record

    // The user's words for where a deleted item was found: "Recently Deleted", "Free
    // space" or "Database log" (translated); the library's word for any other.
    static wxString FromText(const std::string& from);
};

#endif
