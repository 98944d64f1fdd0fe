/*
 * kelvane-scan-timing: the program on a large generated backup, timed.
 *
 *     kelvane-scan-timing [--camera-roll | --conversation] <work folder>
 *
 * The work folder becomes the program's home (HOME and XDG_DATA_HOME point into it); the
 * backup is written there on the first run and reused afterwards. With --camera-roll the
 * backup is a camera roll of 10,000 12-megapixel pictures, with --conversation one
 * conversation of 10,000 messages with 1,000 such pictures, which the tool scrolls (give
 * each its own work folder). Needs a display, e.g. xvfb-run -a -s "-screen 0 1600x1200x24"
 * kelvane-scan-timing /tmp/kelvane-timing
 */
#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "scan_timing_app.h"
#include "speed_backup.h"

wxIMPLEMENT_APP_NO_MAIN(ScanTimingApp);

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    const bool cameraRoll = mode == "--camera-roll";
    const bool conversation = mode == "--conversation";
    if (argc != 2 && !cameraRoll && !conversation) {
        std::fprintf(stderr, "usage: %s [--camera-roll | --conversation] <work folder>\n", argv[0]);
        return 2;
    }
    const std::string home = argv[argc - 1];
    {
        // The pictures are drawn with wxWidgets before the application exists.
        wxInitializer initializer;
        if (!initializer.IsOk()) {
            return 1;
        }
        const bool ready = cameraRoll     ? SpeedBackup::EnsureCameraRoll(home)
                           : conversation ? SpeedBackup::EnsureConversation(home)
                                          : SpeedBackup::Ensure(home);
        if (!ready) {
            return 1;
        }
    }
    ScanTimingApp::SetConversationMode(conversation);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    char* programOnly[] = {argv[0], nullptr};
    int count = 1;
    return wxEntry(count, programOnly);
}
