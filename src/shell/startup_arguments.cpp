#include "shell/startup_arguments.h"

#include <cstring>

namespace {

// The manual page is made from this text (help2man): "Usage:" opens the synopsis, the
// indented "-x, --name" lines become its options.
const char kHelp[] =
    "Usage: kelvane [OPTION] [FOLDER]\n"
    "Recovers personal data from the local backups of iOS devices, in a window: it lists\n"
    "every backup of the user, scans one, shows call history, contacts, messages and their\n"
    "attachments, notes, Safari history and bookmarks, calendar, reminders, voice memos,\n"
    "camera roll and photos, and recovers the checked items into a folder as HTML reports\n"
    "or copied files. It only ever reads a backup.\n"
    "\n"
    "With FOLDER it opens that backup folder, or a folder of backups such as the one given\n"
    "to idevicebackup2, at start, as File > Open Backup Folder... does.\n"
    "\n"
    "Options:\n"
    "  -h, --help       print this help and exit\n"
    "  -V, --version    print the version and exit\n"
    "\n"
    "The program needs a display; kelvane-cli reads the same backups without one.\n";

}  // namespace

bool StartupArguments::Answer(int argc, char** argv, std::ostream& out) {
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--") == 0) {
            return false;
        }
        if (std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0) {
            WriteHelp(out);
            return true;
        }
        if (std::strcmp(argument, "-V") == 0 || std::strcmp(argument, "--version") == 0) {
            WriteVersion(out);
            return true;
        }
    }
    return false;
}

void StartupArguments::WriteHelp(std::ostream& out) {
    out << kHelp;
}

void StartupArguments::WriteVersion(std::ostream& out) {
    out << "kelvane " << KELVANE_VERSION << "\n";
}
