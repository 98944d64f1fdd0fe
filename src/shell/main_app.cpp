/*
 * Start-up and shutdown. Nothing here reports to the user: a missing options file leaves
 * the links empty, a missing skin entry or picture stops the program where it is needed.
 */
#include "shell/main_app.h"

#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/window.h>

#include "bridge/task_thread.h"
#include "common/app_util.h"
#include "common/domain_face.h"
#include "common/domain_language.h"
#include "common/domain_option.h"
#include "common/platform.h"
#include "common/product_info.h"
#include "common/update_check.h"
#include "shell/main_frame_idevice_backup.h"

MainApp::MainApp() = default;

bool MainApp::OnInit() {
    Platform::FreeMemoryPromptly();  // before the first background thread
    SelectLanguage(DomainLanguage::kEnglish);
    wxFileSystem::AddHandler(new wxArchiveFSHandler);
    wxInitAllImageHandlers();
    InitUserDataFolder();
    DomainOption::SetBackgroundStarter(TaskThread::Start);
    DomainOption::SetStopQuery(TaskThread::StopRequested);
    kOption = new DomainOption(GetProductOptionFile());
    kOption->Init();
    DomainFace::LoadFace(GetFaceFilePath());
    Bind(wxEVT_CHECK_FOR_UPDATE, &MainApp::OnUpdateAnswer, this);

    MainFrameIDeviceBackup* frame = new MainFrameIDeviceBackup();
    frame->Create(2000, GetWholeProductAlias());
    SetTopWindow(frame);
    frame->Show(true);
    const wxString folder = FolderArgument(argv.GetArguments());
    if (!folder.empty()) {
        // Once the loop runs, so that a "no backup here" message has a window to sit on.
        frame->CallAfter([frame, folder] { frame->OpenBackupFolder(folder); });
    }
    return true;
}

wxString MainApp::FolderArgument(const wxArrayString& arguments) {
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--") {
            // Everything after it is an operand, a folder named like an option included.
            return i + 1 < arguments.size() ? arguments[i + 1] : wxString();
        }
        if (!arguments[i].StartsWith("-")) {
            return arguments[i];
        }
    }
    return wxString();
}

int MainApp::OnExit() {
    delete kOption;
    kOption = nullptr;
    wxApp::OnExit();
    return 0;
}

void MainApp::SelectLanguage(int code) {
    {
        // A machine without the C library's locale for the language still gets the
        // catalogue; the failure is not worth a dialog at start-up.
        wxLogNull quiet;
        locale_.Init(DomainLanguage::ToWxLanguage(code), wxLOCALE_LOAD_DEFAULT);
    }
    wxLocale::AddCatalogLookupPathPrefix(AppUtil::getInstallDirectory() + "/Themes/");
    locale_.AddCatalog("language");
}

void MainApp::OnUpdateAnswer(wxCommandEvent& event) {
    wxWindow* top = GetTopWindow();
    if (top != nullptr) {
        // Locally only: unhandled, the event would travel back up to this object.
        top->ProcessWindowEventLocally(event);
    }
}

void InitUserDataFolder() {
    const wxString base = Platform::UserDataDirectory();
    if (base.empty()) {
        return;
    }
    const wxString folder = base + "/" + Platform::ApplicationIdentifier();
    if (Platform::MakeDirectories(folder)) {
        kAppSupportDir = folder;
    }
}
