/*
 * The program's entry: --help and --version are answered before wxWidgets starts (they
 * need no display); otherwise wxWidgets creates the MainApp and runs its event loop until
 * the main window closes.
 */
#include <wx/app.h>

#include <iostream>

#include "shell/main_app.h"
#include "shell/startup_arguments.h"

wxIMPLEMENT_APP_NO_MAIN(MainApp);

int main(int argc, char** argv) {
    if (StartupArguments::Answer(argc, argv, std::cout)) {
        std::cout.flush();
        return std::cout ? 0 : 1;
    }
    return wxEntry(argc, argv);
}
