/*
 * What the content browser says in a grid's place about a kind that the library could not
 * read whole (Device::ContentStatus): that the backup holds no database of the kind, that
 * the database is damaged, or that it could not be decrypted, naming the database of the
 * kind. Kinds read from one database (messages and attachments, the camera roll and
 * photos) name the same one.
 */
#ifndef KELVANE_KIND_STATUS_TEXT_H
#define KELVANE_KIND_STATUS_TEXT_H

#include <wx/string.h>

class KindStatusText {
  public:
    KindStatusText() = delete;

    // The sentence for status of kind, translated; empty for status 0, any other value or
    // a kind the kind table does not know.
    static wxString For(int kind, int status);
    // Whether the status is a failure the tree marks with its warning icon: a damaged or
    // undecryptable database, not a backup that simply holds none.
    static bool IsWarning(int status) { return status == 2 || status == 3; }
};

#endif
