/*
 * The arguments the program answers before any window exists: --help and --version print
 * to standard output and end the run, so they work without a display (in a terminal over
 * SSH, or when the manual page is made at build time). Every other argument is left to
 * wxWidgets and to MainApp (the folder to open).
 */
#ifndef KELVANE_STARTUP_ARGUMENTS_H
#define KELVANE_STARTUP_ARGUMENTS_H

#include <ostream>

class StartupArguments {
  public:
    StartupArguments() = delete;

    // Writes the help or the version when the arguments ask for either (the first such
    // argument wins, "--" ends the options) and returns true: the run ends with status 0.
    // False for every other command line, which then starts the window.
    static bool Answer(int argc, char** argv, std::ostream& out);

    static void WriteHelp(std::ostream& out);
    static void WriteVersion(std::ostream& out);
};

#endif
