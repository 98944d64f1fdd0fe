// kelvane-cli's entry. wxWidgets' base services are initialised for the program's export
// code; no display is ever opened.
#include <wx/init.h>

#include <cstdio>
#include <iostream>

#include "cli/cli_app.h"

int main(int argc, char** argv) {
    wxInitializer initializer;
    if (!initializer.IsOk()) {
        std::fprintf(stderr, "kelvane-cli: wxWidgets could not be initialised\n");
        return 1;
    }
    std::ios::sync_with_stdio(false);
    CliApp app(CliApp::DefaultPerUserFolder());
    const int status = app.Run(argc, argv, std::cout);
    std::cout.flush();
    return status;
}
