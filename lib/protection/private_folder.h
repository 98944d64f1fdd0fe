/*
 * The one place where plaintext of an unlocked backup may lie on disk: a folder of its
 * own (mode 0700) in a base folder that only this user can change, named
 * "quarn-<process id>-XXXXXX". It is made on first use and removed with everything in it
 * when the object goes, at the latest when the process exits normally, and when one of
 * SIGINT, SIGTERM, SIGHUP and SIGQUIT ends the process (see RemoveAllNow).
 *
 * The base folder is opened once and every later step is taken relative to open folder
 * descriptors, never through a path that another user could swap: the private folder is
 * made and opened (O_DIRECTORY | O_NOFOLLOW, checked with fstat) inside the open base,
 * its files are made inside the open private folder (O_NOFOLLOW, O_EXCL).
 *
 * A folder is alive for as long as its process holds the lock (flock) on its "lock"
 * file; the lock goes with the process however it ends, and is seen the same from any PID
 * namespace, so RemoveStale removes exactly the folders whose lock it can take.
 */
#ifndef QUARN_PRIVATE_FOLDER_H
#define QUARN_PRIVATE_FOLDER_H

#include <string>
#include <vector>

class PrivateFolder {
  public:
    PrivateFolder() = default;
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // The folder without a trailing "/", created on the first call; "" when it cannot be
    // made (no base folder can be used: see BaseFolder).
    const std::string& Path();

    // Opens a new file name (no "/" in it) inside the folder for writing, mode 0600,
    // never following or replacing anything; -1 on failure. The caller closes it.
    int CreateFile(const std::string& name);

    // Opens a file without a name inside the folder for reading and writing (O_TMPFILE),
    // which goes when it is closed; -1 on failure.
    int CreateUnnamed();

    // Removes a file of this folder again (a copy that turned out incomplete).
    void RemoveFile(const std::string& name);

    // The folder under which private folders are made: the first of $XDG_RUNTIME_DIR,
    // $TMPDIR and /tmp that Usable accepts; "" when none does, with *why (when given)
    // naming each candidate and what is wrong with it.
    static std::string BaseFolder(std::string* why = nullptr);

    // Whether path can be a base folder: a folder (not a link) owned by this user that no
    // one else may write. A temporary folder (temporary true) may instead be shared if it
    // is owned by root or this user and has the sticky bit, as /tmp has: there no one else
    // can remove or rename what this user makes. false with *why set otherwise.
    static bool Usable(const std::string& path, bool temporary, std::string* why);

    // Removes the private folders under BaseFolder whose owner process has ended: those
    // whose lock can be taken, and those without a lock file that have not changed for a
    // while (a run killed while it made its folder). Folders of running processes, of any
    // PID namespace, and anything not owned by this user, stay.
    static void RemoveStale();

    // Removes every private folder of this process at once, whatever their owners are
    // doing. Async-signal-safe: for signal handlers and for a process about to end
    // without running its destructors.
    static void RemoveAllNow();

  private:
    bool Make();

    std::string path_;
    int base_ = -1;  // the base folder
    int dir_ = -1;   // this folder
    int lock_ = -1;  // its lock file, locked while the folder lives
    int slot_ = -1;  // in the table that RemoveAllNow walks
};

#endif
