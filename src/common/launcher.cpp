#include "common/launcher.h"

#include <wx/utils.h>

namespace {

Launcher::Hook& CurrentHook() {
    static Launcher::Hook hook;
    return hook;
}

}  // namespace

void Launcher::OpenUrl(const wxString& url) {
    if (CurrentHook()) {
        CurrentHook()(url);
        return;
    }
    wxLaunchDefaultBrowser(url);
}

bool Launcher::OpenFolder(const wxString& folder) {
    if (CurrentHook()) {
        CurrentHook()(folder);
        return true;
    }
    return wxLaunchDefaultApplication(folder);
}

Launcher::Hook Launcher::SetHook(Hook hook) {
    Hook previous = CurrentHook();
    CurrentHook() = std::move(hook);
    return previous;
}
