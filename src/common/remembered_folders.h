/*
 * The backup folders the user opened besides the default backup root, kept in the per-user
 * folder so that the next start (and the command-line tool) lists their backups too. The
 * file holds one absolute UTF-8 path per line, most recently opened first, at most kLimit
 * of them. A folder that no longer exists (a disk unplugged, a folder deleted) is left out
 * of what Folders() returns and dropped from the file at the next Remember().
 */
#ifndef KELVANE_REMEMBERED_FOLDERS_H
#define KELVANE_REMEMBERED_FOLDERS_H

#include <wx/string.h>

#include <vector>

class RememberedFolders {
  public:
    static constexpr size_t kLimit = 20;

    // file: the store's path; nothing is read until asked.
    explicit RememberedFolders(const wxString& file);

    // The store of the program's per-user folder: perUserFolder + "/backup-folders.txt".
    static wxString FileIn(const wxString& perUserFolder);

    // The remembered folders that still exist, most recent first, without repeats. Empty
    // when the file is missing or unreadable.
    std::vector<wxString> Folders() const;

    // Puts folder (made absolute, without a trailing "/") first, drops folders that are
    // gone and keeps at most kLimit. The file is replaced only once the new one is complete.
    // False when the folder cannot be stored (no such folder, a line break in its name) or
    // the file cannot be written.
    bool Remember(const wxString& folder);

    // The form a folder is stored and compared in: absolute, "." and ".." resolved, no
    // trailing "/" (except for the root itself).
    static wxString Normalized(const wxString& folder);

  private:
    wxString file_;
};

#endif
