/*
 * The few operating-system services the shell needs that wxWidgets does not give in the
 * form the program wants: the running executable's path, the per-user data folder and its
 * application identifier, and one-line messages to the system log. Linux (XDG) flavour.
 */
#ifndef KELVANE_PLATFORM_H
#define KELVANE_PLATFORM_H

#include <wx/string.h>

class Platform {
  public:
    // The application identifier that names the per-user folder.
    static wxString ApplicationIdentifier();
    // The absolute path of the running executable, or empty when it cannot be read.
    static wxString ExecutablePath();
    // The user's application-data folder: $XDG_DATA_HOME when it is an absolute path,
    // else $HOME/.local/share (the password database's home when HOME is unset). Empty
    // when no home folder is known.
    static wxString UserDataDirectory();
    // Where the backups of this user are looked for: the home folder's "Library/Application
    // Support/MobileSync/Backup". Empty when no home folder is known.
    static wxString BackupRoot();
    // Creates the folder and any missing parents; an existing folder is fine. False when
    // it could not be made.
    static bool MakeDirectories(const wxString& path);
    // The processor cores this process may run on (its affinity: taskset, containers);
    // at least 1.
    static int UsableCores();
    // Lets the calling thread yield the processor to the program's other threads (the GUI
    // thread above all) when they compete for it; silent when the system refuses.
    static void LowerThreadPriority();
    // Makes every free return its memory to the allocator's bins at once, instead of
    // piling small blocks up for the next large allocation to sort. Such a pile-up after a
    // large list is freed costs up to 100 ms under the allocator's lock of that thread's
    // memory, and the GUI thread, freeing an event that thread sent, waits all that time.
    // Call once, early.
    static void FreeMemoryPromptly();
    // Writes one line to the system log under the program's name. printf-style format.
    static void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
};

#endif
