/*
 * Install directory lookup. The executable path is read once per call; it is cheap and
 * never changes while the process runs.
 */
#include "common/app_util.h"

#include <wx/app.h>
#include <wx/filefn.h>

#include "common/platform.h"

wxString AppUtil::getAppRunDirectory() {
    wxString path = Platform::ExecutablePath();
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (path.empty() && app != nullptr && app->argc > 0) {
        path = app->argv[0];
    }
    return getAppRunDirectory(path);
}

wxString AppUtil::getAppRunDirectory(const wxString& executablePath) {
    wxString path = executablePath;
    path.Replace("\\", "/");
    return path.BeforeLast('/');
}

wxString AppUtil::getInstallDirectory() {
    return getInstallDirectory(getAppRunDirectory());
}

wxString AppUtil::getInstallDirectory(const wxString& runDirectory) {
    const wxString marker = "/option.cfg";
    if (wxFileExists(runDirectory + marker)) {
        return runDirectory;
    }
    const wxString shared = runDirectory.BeforeLast('/') + "/share/kelvane";
    if (wxFileExists(shared + marker)) {
        return shared;
    }
    return runDirectory;
}
