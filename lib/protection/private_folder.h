/*
 * The one place where plaintext of an unlocked backup may lie on disk: a folder of its
 * own (mode 0700) under $XDG_RUNTIME_DIR when that is set, else under the temporary
 * folder, named "quarn-<process id>-XXXXXX". It is made on first use and removed with
 * everything in it when the object goes, and at the latest when the process exits
 * normally. A folder that a process left behind when it was killed is removed by
 * RemoveStale once that process no longer runs (or is a zombie).
 */
#ifndef QUARN_PRIVATE_FOLDER_H
#define QUARN_PRIVATE_FOLDER_H

#include <cstddef>
#include <cstdint>
#include <string>

class PrivateFolder {
  public:
    PrivateFolder() = default;
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // The folder without a trailing "/", created on the first call; "" when it cannot be
    // made.
    const std::string& Path();

    // Opens a new file name (no "/" in it) inside the folder for writing, mode 0600,
    // never following or replacing anything; -1 on failure. The caller closes it.
    int CreateFile(const std::string& name);

    // Removes a file of this folder again (a copy that turned out incomplete).
    void RemoveFile(const std::string& name);

    // The folder under which private folders are made: $XDG_RUNTIME_DIR, else $TMPDIR,
    // else /tmp.
    static std::string BaseFolder();

    // Removes the private folders under BaseFolder of processes that have ended or are
    // zombies. Folders of running processes, and anything not owned by this user, stay.
    static void RemoveStale();

    // Removes path and everything below it without following links.
    static void RemoveTree(const std::string& path);

  private:
    std::string path_;
};

#endif
