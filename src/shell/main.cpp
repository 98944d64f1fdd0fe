/*
 * The program's entry: wxWidgets creates the MainApp and runs its event loop until the
 * main window closes.
 */
#include <wx/app.h>

#include "shell/main_app.h"

wxIMPLEMENT_APP_NO_MAIN(MainApp);

int main(int argc, char** argv) {
    return wxEntry(argc, argv);
}
