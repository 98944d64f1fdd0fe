/*
 * The two version messages are the only texts of the program that stay in English in
 * every language; the failure message is translated.
 */
#include "shell/main_frame.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "common/app_util.h"
#include "common/domain_option.h"
#include "common/launcher.h"
#include "common/product_info.h"
#include "common/update_check.h"

wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
    EVT_COMMAND(wxID_ANY, wxEVT_CHECK_FOR_UPDATE, MainFrame::OnCheckForUpdate)
wxEND_EVENT_TABLE()

MainFrame::MainFrame() {}

bool MainFrame::Create(int id, const wxString& title) {
    return CreateWithSize(id, title, wxDefaultSize);
}

bool MainFrame::CreateWithSize(int id, const wxString& title, const wxSize& size) {
    // No wxBORDER_NONE: on GTK it takes the window manager's frame away altogether, caption
    // and close box included.
    const long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX |
                       wxRESIZE_BORDER | wxCLIP_CHILDREN;
    return wxFrame::Create(nullptr, id, title, wxDefaultPosition, size, style);
}

void MainFrame::OnCheckForUpdate(wxCommandEvent& event) {
    const wxString title = GetWholeProductAlias();
    const wxString published = event.GetString();
    if (published.empty()) {
        wxMessageBox(_("Update failed. Please check that the network is available."), title,
                     wxOK | wxCENTRE);
        return;
    }
    if (CompareVersion(GetProductVersion(), published) < 0) {
        wxMessageDialog ask(this,
                            "A new version of " + title + "(" + published +
                                ") is available. Click Yes to open download page.",
                            title, wxYES_NO | wxCENTRE);
        if (ask.ShowModal() == wxID_YES && kOption != nullptr) {
            OpenServiceUrl(kOption->GetHomeUrl(), wxTRANSLATE("This build has no home page."));
        }
        return;
    }
    wxMessageBox(
        "This version of " + title + "(" + GetProductVersion() + ") is the latest version.", title,
        wxOK | wxCENTRE);
}

void MainFrame::OpenUrl(const wxString& url) {
    Launcher::OpenUrl(url);
}

void MainFrame::OpenHelp() {
    const wxFileName guide(AppUtil::getInstallDirectory() + "/Help/index.html");
    Launcher::OpenUrl(wxFileSystem::FileNameToURL(guide));
}

void MainFrame::OpenServiceUrl(const wxString& url, const char* absentText) {
    if (DomainOption::IsServiceAddress(url)) {
        Launcher::OpenUrl(url);
        return;
    }
    wxMessageBox(wxGetTranslation(absentText), GetWholeProductAlias(),
                 wxOK | wxCENTRE | wxICON_INFORMATION);
}

MainFrame::BrowserLauncher MainFrame::SetBrowserLauncher(BrowserLauncher launcher) {
    return Launcher::SetHook(std::move(launcher));
}
