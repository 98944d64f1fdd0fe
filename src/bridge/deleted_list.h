/*
 * The deleted items of one kind as the content load hands them over: their records, of
 * the kind's own record class, and where each was found, in the library's words
 * ("recently-deleted", "free-space", "wal"). The records are shown after the kind's live
 * records when the user asks for deleted items; like those, they live until the program
 * ends.
 */
#ifndef KELVANE_DELETED_LIST_H
#define KELVANE_DELETED_LIST_H

#include <plist/plist.h>
#include <wx/string.h>

#include <string>
#include <vector>

#include "bridge/record_list.h"

struct KindDescriptor;

class DeletedList {
  public:
    RecordList records;
    std::vector<std::string> from;  // one per record

    // Adds the records of the library's deleted items of kind (an array of dictionaries;
    // anything else adds none), each picture and message marked deleted with where it was
    // found. The records are the caller's to free.
    void Read(const KindDescriptor& kind, plist_t list);

    // The user's words for where a deleted item was found: "Recently Deleted", "Free
    // space" or "Database log" (translated); the library's word for any other.
    static wxString FromText(const std::string& from);
};

#endif
