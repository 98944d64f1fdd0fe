/*
 * What kelvane-cli's exit status tells a script. The values are part of the tool's
 * interface and never change.
 */
#ifndef KELVANE_EXIT_STATUS_H
#define KELVANE_EXIT_STATUS_H

enum ExitStatus {
    kExitDone = 0,
    kExitUsage = 1,          // bad arguments, an unknown format, no password to be had
    kExitNotFound = 2,       // no such backup or kind, or a backup that cannot be read
    kExitWrongPassword = 3,  // the password does not open the backup, or it cannot be opened
    kExitFailures = 4,       // finished, but some items failed (each named on stderr)
};

#endif
