/*
 * kelvane-demo-backup: writes three demo device backups into a home folder and reads them
 * back through the library, so the program can be tried without a device.
 *
 *     kelvane-demo-backup <home>           write, then check
 *     kelvane-demo-backup --check <home>   check only
 *     kelvane-demo-backup --help           this usage
 */
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "demo_backup.h"
#include "demo_check.h"

namespace {

void PrintUsage(FILE* to, const char* program) {
    std::fprintf(to,
                 "usage: %s [--check] <home folder>\n"
                 "Writes three demo device backups under <home folder>/Library/Application "
                 "Support/MobileSync/Backup\n"
                 "and reads them back; with --check it only reads them.\n",
                 program);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintUsage(stdout, argv[0]);
        return 0;
    }
    const bool checkOnly = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    // Any other option is a mistake, never the name of a home folder to write into.
    const bool optionAsHome = argv[argc - 1][0] == '-';
    if ((argc != 2 && !checkOnly) || optionAsHome) {
        PrintUsage(stderr, argv[0]);
        return 2;
    }
    const std::string home = argv[argc - 1];
    wxInitializer initializer;
    if (!initializer.IsOk()) {
        std::fprintf(stderr, "wxWidgets could not be initialised\n");
        return 1;
    }
    wxInitAllImageHandlers();
    if (!checkOnly) {
        if (!DemoBackup::Write(home)) {
            std::fprintf(stderr, "the demo backups could not be written\n");
            return 1;
        }
        std::printf("Demo backups written to %s\n", DemoBackup::BackupRoot(home).c_str());
    }
    if (!DemoCheck::Run(home)) {
        std::fprintf(stderr, "the library did not read every kind of the demo backups\n");
        return 1;
    }
    return 0;
}

// Under the sanitizer build: the HEVC encoder behind the HEIC demo pictures keeps buffers
// of every encoder it opened after libheif released it; not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libx265.so\n";
}
